#ifndef TOVIX_GUI_COMMON_NOISEEST_BASIC_EXTENDED_H
#define TOVIX_GUI_COMMON_NOISEEST_BASIC_EXTENDED_H
// Parameter object of the basic extended noise estimation: the plot node
// "Basic extended" and a writer with the Active line only (the scheme has
// fixed rates and no configuration keys).

#include <QString>

class TovixPlotterCategory;
struct tTovixAlgCoreCommonNoiseestBasicExtended;

class TovixAlgstructCommonNoiseestBasicExtended
{
public:
    TovixAlgstructCommonNoiseestBasicExtended(tTovixAlgCoreCommonNoiseestBasicExtended* psExtended,
                                              TovixPlotterCategory* pParent);

    QString writeNoiseestBasicExtendedIniSection(const QString& qMode, const QString& qKey,
                                                 const QString& qPrefix) const;

private:
    tTovixAlgCoreCommonNoiseestBasicExtended* m_psExtended;  // not owned
};

#endif
