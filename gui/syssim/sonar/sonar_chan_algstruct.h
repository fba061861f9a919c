#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_CHAN_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_CHAN_ALGSTRUCT_H
// Parameter objects of the sonar simulation's channel: the channel
// simulation writes its switches, its delay resolution, the sections of its
// enabled ray tracers and the main convolution's section; each ray tracer's
// object writes the tracer's steps, angles (in degrees) and orders.  Keys
// come from the modules' tables.  A step that three decimals would round
// away (the spreading-loss step is typically 0.005 degrees or less) is
// written with the digits it needs to read back unchanged.  GUI thread.
#include <QString>

#include <memory>

#include "ini/conv_sections.h"

struct tTovixAlgCoreSyssimSonarChannelSim;
struct tTovixAlgCoreSyssimSonarRayTracing;

class TovixAlgstructSyssimSonarRayTracing
{
public:
    explicit TovixAlgstructSyssimSonarRayTracing(tTovixAlgCoreSyssimSonarRayTracing* psTracer) : m_ps(psTracer) {}
    QString writeRayTracingIniSection(const QString& indent, const QString& prefix) const;
    tTovixAlgCoreSyssimSonarRayTracing* tracer() const { return m_ps; }

private:
    tTovixAlgCoreSyssimSonarRayTracing* m_ps;  // not owned
};

class TovixAlgstructSyssimSonarChanFreqResp
{
public:
    // Registers the main convolution's settable values for plotting and
    // makes one object per enabled ray tracer.
    explicit TovixAlgstructSyssimSonarChanFreqResp(tTovixAlgCoreSyssimSonarChannelSim* psChannelSim);
    ~TovixAlgstructSyssimSonarChanFreqResp();
    QString writeSyssimSonarChanFreqRespIniSection(const QString& indent, const QString& prefix) const;
    // 0 transmitter to target, 1 target to receiver, 2 transmitter to receiver; null when disabled.
    const TovixAlgstructSyssimSonarRayTracing* rayTracing(int i) const { return m_apRayTracing[i].get(); }

private:
    tTovixAlgCoreSyssimSonarChannelSim* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonConvMatrix> m_pConv;
    std::unique_ptr<TovixAlgstructSyssimSonarRayTracing> m_apRayTracing[3];
};

#endif
