#ifndef TOVIX_GUI_COMMON_CHANNELSTRIP_H
#define TOVIX_GUI_COMMON_CHANNELSTRIP_H

// GUI and configuration side of the audio-effects channel strip
// (core/common/channelstrip.h):
// - the tab with the strip's block diagram ("Main") and one page per column
//   mixer, per effect cell and for the final limiter;
// - the parameter object, which builds the strip's plot category and the
//   parameter objects of its cells, mixers and limiter;
// - the INI section: the strip's own keys, the effect-type table, every
//   column mixer's section and every cell's section under the cell's
//   prefix, then the final limiter's, all read from the live module structs.
//
// Everything is built once from the strip's fixed grid after the core init.
// The check boxes write the switches straight into the core structs on the
// GUI thread; the processing thread loads each once per frame.

#include <QString>

#include <memory>
#include <vector>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TovixAlgstructCommonChorus;
class TovixAlgstructCommonCompressor;
class TovixAlgstructCommonDeEsser;
class TovixAlgstructCommonFlange;
class TovixAlgstructCommonLimiter;
class TovixAlgstructCommonMixmatrix;
class TovixAlgstructCommonNonlinearity;
class TovixAlgstructCommonChannelstrip;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonChannelstrip;

// Parameter object of one effect cell: its effect type and module, and for
// the chorus, flanger, nonlinearity, compressor, de-esser and limiter cells
// that effect's own parameter object (null for the other types).
class TovixAlgstructCommonChannelstripCell
{
public:
    TovixAlgstructCommonChannelstripCell(int iEffectType, void* pvModule);
    ~TovixAlgstructCommonChannelstripCell();

    int effectType() const { return m_iEffectType; }
    void* module() const { return m_pvModule; }
    TovixAlgstructCommonChorus* chorus() const { return m_chorus.get(); }
    TovixAlgstructCommonFlange* flange() const { return m_flange.get(); }
    TovixAlgstructCommonNonlinearity* nonlinearity() const { return m_nonlinearity.get(); }
    TovixAlgstructCommonCompressor* compressor() const { return m_compressor.get(); }
    TovixAlgstructCommonDeEsser* deEsser() const { return m_deEsser.get(); }
    TovixAlgstructCommonLimiter* limiter() const { return m_limiter.get(); }

private:
    friend TovixAlgstructCommonChannelstrip* registerChannelstripPlotSignals(TovixAlgstructCommonChannelstrip*,
                                                                             tTovixAlgCoreCommonChannelstrip*,
                                                                             TovixPlotterCategory*);
    int m_iEffectType;
    void* m_pvModule;  // not owned
    std::unique_ptr<TovixAlgstructCommonChorus> m_chorus;
    std::unique_ptr<TovixAlgstructCommonFlange> m_flange;
    std::unique_ptr<TovixAlgstructCommonNonlinearity> m_nonlinearity;
    std::unique_ptr<TovixAlgstructCommonCompressor> m_compressor;
    std::unique_ptr<TovixAlgstructCommonDeEsser> m_deEsser;
    std::unique_ptr<TovixAlgstructCommonLimiter> m_limiter;
};

// Parameter object of the strip (filled by registerChannelstripPlotSignals).
class TovixAlgstructCommonChannelstrip
{
public:
    TovixAlgstructCommonChannelstrip();
    ~TovixAlgstructCommonChannelstrip();
    TovixAlgstructCommonChannelstrip(const TovixAlgstructCommonChannelstrip&) = delete;
    TovixAlgstructCommonChannelstrip& operator=(const TovixAlgstructCommonChannelstrip&) = delete;

    tTovixAlgCoreCommonChannelstrip* strip() const { return m_psStrip; }
    // The "Channel strip" category (owned by the plot tree), null before
    // registration.
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null for an empty cell and for a reverberation cell (it registers
    // nothing and its section needs only the module).
    const TovixAlgstructCommonChannelstripCell* cell(int iRow, int iCol) const;
    // The column's mixing matrix of one channel.
    const TovixAlgstructCommonMixmatrix* mixer(int iCol, int iChannel) const;
    // Null without the final limiter.
    const TovixAlgstructCommonLimiter* limiter() const { return m_limiter.get(); }

private:
    friend TovixAlgstructCommonChannelstrip* registerChannelstripPlotSignals(TovixAlgstructCommonChannelstrip*,
                                                                             tTovixAlgCoreCommonChannelstrip*,
                                                                             TovixPlotterCategory*);
    tTovixAlgCoreCommonChannelstrip* m_psStrip = nullptr;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    std::vector<std::vector<std::unique_ptr<TovixAlgstructCommonChannelstripCell>>> m_cells;  // [row][column]
    std::vector<std::vector<std::unique_ptr<TovixAlgstructCommonMixmatrix>>> m_mixers;      // [column][channel]
    std::unique_ptr<TovixAlgstructCommonLimiter> m_limiter;
};

// Fills pObject from the strip: the category "Channel strip" under pParent,
// then, row by row, every cell's object (the flanger, nonlinearity,
// compressor and de-esser cells register their plot signals under the
// strip's category), every mixer's and the final limiter's.  Returns
// pObject.  Call it once per object.
TovixAlgstructCommonChannelstrip* registerChannelstripPlotSignals(TovixAlgstructCommonChannelstrip* pObject,
                                                                  tTovixAlgCoreCommonChannelstrip* psStrip,
                                                                  TovixPlotterCategory* pParent);

// Modes "noactive", "" (prefix + " Active") or the whole activation key.
// Keys are written with blanks between their parts; the reader removes them.
QString writeChannelstripIniSection(const tTovixAlgCoreCommonChannelstrip* psStrip, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent);
QString writeChannelstripIniSection(const TovixAlgstructCommonChannelstrip* pObject, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent);

// Short names of the effect types on the blocks of the "Main" page (empty
// for no effect and unknown codes).
QString channelstripShortEffectName(int iEffectType);

class TabAlgoStructureTovixCommonAudioEffectsChstrip : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsChstrip(tTovixAlgCoreCommonChannelstrip* psStrip,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonAudioEffectsChstrip() override;

    QTabWidget* tabs() const;
    TabAlgoStructureCommonOverviewGui* overview() const { return mpOverviewPage; }
    // The cell's page (null for an empty cell), the column's mixer page and
    // the final limiter's page (null without it).
    QWidget* cellTab(int iRow, int iCol) const;
    QWidget* mixerTab(int iCol) const;
    QWidget* limiterTab() const { return mpTabLimiter; }

private slots:
    // Copies every column's channel-0 mixer switch to the other channels.
    void syncMixerActiveStates();

private:
    void buildChannelstripOverview();
    QWidget* createCellTab(int iEffectType, void* pvModule);

    tTovixAlgCoreCommonChannelstrip* m_psStrip;  // not owned
    TovixTabWidget* mpTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* mpOverviewPage = nullptr;
    // [rows][columns] cell pages (QWidget*, null for an empty cell) and
    // [columns] mixer pages, memory-manager arrays without a context; the
    // pages themselves belong to the tab widget.
    void*** mpppvTabChstripModules = nullptr;
    QWidget** mppTabChstripMixmatrix = nullptr;
    QWidget* mpTabLimiter = nullptr;
};

#endif
