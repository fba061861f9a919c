#ifndef TOVIX_IO_IO_SIGNAL_MAPPER_H
#define TOVIX_IO_IO_SIGNAL_MAPPER_H

// Routing and mixing matrix between device channels and the core's signal
// groups.  Columns are the matrix inputs (In side), rows its outputs (Out
// side); each side is divided into named groups.  Every cell has a switch and
// a linear gain; the active cells of a row are summed.  Whole groups can be
// switched off on either side, device channels can be hidden from the page,
// and every channel can carry an alias.
//
// Settings come from io.ini once, at construction; generateIniText writes
// them back (gains in dB).  The page writes single cells and group switches
// into the live fields from the GUI thread while mapFrame runs on the
// processing thread: every such write is one byte or one float, stored and
// loaded with relaxed atomics (shared_field.h); the list sizes never change.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "core/runtime/types.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;
struct tTovixAlgCoreParamTable;

class IOSignalMapper : public TovixAlgstructConfigIni
{
public:
    IOSignalMapper(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, int iFrameshift,
                   float fSampleRate, int iNumChannelsIn, int iNumChannelsOut,
                   const std::vector<int>& channelsPerGroupIn, const QStringList& groupNamesIn,
                   const QStringList& groupKeysIn, const std::vector<int>& channelsPerGroupOut,
                   const QStringList& groupNamesOut, const QStringList& groupKeysOut, const QString& direction);
    virtual ~IOSignalMapper();
    IOSignalMapper(const IOSignalMapper&) = delete;
    IOSignalMapper& operator=(const IOSignalMapper&) = delete;

    QString generateIniText() const override;

    // Overwrites every row of ppfOut (iNumChannelsOut rows of at least
    // iFrameLength samples) with the sum of its active, enabled columns of
    // ppfIn, each times its cell gain.  Allocates nothing.
    void mapFrame(int iFrameLength, const T_FLOAT* const* ppfIn, T_FLOAT* const* ppfOut);

    // Group of channel n over the counts (first group g with n below the sum
    // of counts 0..g and a non-zero count), or -1.
    static int findGroupOfChannel(int iChannel, const std::vector<int>& counts);
    // Sum of the counts before the group (0 for group 0 and below).
    static int firstChannelOfGroup(int iGroup, const std::vector<int>& counts);

    // ---------------------------------------------------------- the page
    bool cellActive(int iRow, int iColumn) const;
    void setCellActive(int iRow, int iColumn, bool bActive);
    float cellGain(int iRow, int iColumn) const;  // linear
    void setCellGain(int iRow, int iColumn, float fLinear);
    bool groupActiveIn(int iGroup) const;
    void setGroupActiveIn(int iGroup, bool bActive);
    bool groupActiveOut(int iGroup) const;
    void setGroupActiveOut(int iGroup, bool bActive);
    // Flag byte of a group switch, for controls bound to it (stored and
    // loaded with the shared-field helpers).
    T_BOOL* groupActiveInFlag(int iGroup);
    T_BOOL* groupActiveOutFlag(int iGroup);
    bool showIn(int iColumn) const;   // input mapper only
    bool showOut(int iRow) const;     // output mapper only
    QString aliasIn(int iColumn) const;
    QString aliasOut(int iRow) const;

    const QString& direction() const { return qDirection; }
    int numChannelsIn() const { return iNumChannelsIn; }
    int numChannelsOut() const { return iNumChannelsOut; }
    const std::vector<int>& channelsPerGroupIn() const { return piChannelsPerGroupIn; }
    const std::vector<int>& channelsPerGroupOut() const { return piChannelsPerGroupOut; }
    const QStringList& groupNamesIn() const { return pqGroupNamesIn; }
    const QStringList& groupNamesOut() const { return pqGroupNamesOut; }
    bool hasAuxBuffer() const { return pfBuf != nullptr; }

    // The mapper's keys in io.ini, under the direction as prefix: the
    // hidden channels (read first, they shape the default routing), then
    // the group switches, cells and aliases.
    static const tTovixAlgCoreParamTable* showParamTable();
    static const tTovixAlgCoreParamTable* paramTable();

private:
    bool isInputMapper() const;
    void initMemManagement(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    void setDefaultMapping();
    // Place of alias (group, index in the group) in the alias list of a side.
    static int aliasIndex(int iGroup, int iIndex, const std::vector<int>& counts);
    // Key parts of item i of a side's list (bIn: the matrix inputs): a
    // group's switch, a channel's flag (the channel counted over all groups)
    // or an alias (counted within its group).
    enum SideItem
    {
        kGroupItem,
        kChannelItem,
        kAliasItem
    };
    static int sideKeyParts(const void* pvMapper, bool bIn, SideItem eItem, int i, const char** ppcNames,
                            int* piIndices);

    std::vector<T_BOOL> pbGeneralActiveIn;
    std::vector<T_BOOL> pbGeneralActiveOut;
    QString qDirection;
    tTovixAlgCoreMemManagement* psMemManagement = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    int iFrameshift = 0;
    float fSampleRate = 0.0f;
    int iNumChannelsIn = 0;
    int iNumChannelsOut = 0;
    std::vector<int> piChannelsPerGroupIn;
    QStringList pqGroupNamesIn;
    QStringList pqGroupKeysIn;
    std::vector<QByteArray> m_groupKeyTextIn;  // the group keys as the keys spell them
    QStringList pqAliasIn;                     // group after group, channel after channel
    std::vector<int> piChannelsPerGroupOut;
    QStringList pqGroupNamesOut;
    QStringList pqGroupKeysOut;
    std::vector<QByteArray> m_groupKeyTextOut;
    QStringList pqAliasOut;
    std::vector<T_BOOL> ppbActive;  // [row * iNumChannelsIn + column]
    std::vector<T_BOOL> pbShowIn;
    std::vector<T_BOOL> pbShowOut;
    std::vector<T_FLOAT> ppfGain;   // [row * iNumChannelsIn + column], linear
    T_FLOAT* pfBuf = nullptr;
    // Group of every row and column, found once at construction (-1: none).
    std::vector<int> m_rowGroup;
    std::vector<int> m_columnGroup;
};

#endif
