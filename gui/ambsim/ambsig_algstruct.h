#ifndef TOVIX_GUI_AMBSIM_AMBSIG_ALGSTRUCT_H
#define TOVIX_GUI_AMBSIM_AMBSIG_ALGSTRUCT_H
// Parameter object of the ambiance signals: the two frame buffers ("Lsp
// signal", "Ref signal") registered for plotting under "Ambiance signals" /
// "Input signals", and the module's section of the ambience simulation's
// INI text with the sections of its wave readers.  GUI thread; the record
// must outlive the object.

#include <QString>

#include <memory>

struct tTovixAlgCoreAmbsimAmbsig;
class TovixAlgstructCommonWavreader;
class TovixPlotterCategory;

class TovixAlgstructAmbsimAmbsig
{
public:
    TovixAlgstructAmbsimAmbsig(tTovixAlgCoreAmbsimAmbsig* psAmbsig, TovixPlotterCategory* pParent);
    ~TovixAlgstructAmbsimAmbsig();
    TovixAlgstructAmbsimAmbsig(const TovixAlgstructAmbsimAmbsig&) = delete;
    TovixAlgstructAmbsimAmbsig& operator=(const TovixAlgstructAmbsimAmbsig&) = delete;

    // "Ambiance signals": the switches, then the loudspeaker and reference
    // wave readers' sections where they are enabled.
    QString writeIniSection(const QString& indent, const QString& keyPrefix) const;

    // Number of the two buffers that joined "Input signals".
    int registeredSignals() const { return m_iRegistered; }

private:
    tTovixAlgCoreAmbsimAmbsig* m_psAmbsig;  // not owned
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pWavreaderRef;
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pWavreaderLsp;
    int m_iRegistered = 0;
};

#endif
