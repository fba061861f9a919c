#ifndef TOVIX_GUI_COMMON_SAMPLERATECON_H
#define TOVIX_GUI_COMMON_SAMPLERATECON_H

// Sub-tabs of the two sample-rate converters (core/common/sampleratecon.h,
// sampleratecon_v2.h): the rates and frame shifts of both sides, and one
// group of five editable coefficients per section of the anti-alias and
// anti-imaging cascade, with the cascade's magnitude and group delay.
//
// The converters' sections add their feedback terms,
//   y(n) = b0 x(n) + b1 x(n-1) + b2 x(n-2) + a1 y(n-1) + a2 y(n-2),
// the opposite sign of the biquad cascade module.  A finished edit writes
// the five coefficients of its section into the converter's editing tables
// and publishes them; the converter takes the new set over at its next
// frame.  The family owns the converter; the tab is built once and never
// rebuilt.

#include <QGroupBox>
#include <QList>

#include <functional>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QGridLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class PlotBiQuadSrc;
struct tTovixAlgCoreCommonSampleratecon;
struct tTovixAlgCoreCommonSamplerateconV2;

// The five coefficients the edits hold, b0 b1 b2 a1 a2: text that is no
// number gives 0, and so do "inf" and "nan", which would leave a cascade's
// memories non-finite for good.
void srcCoefficientsFromEdits(QLineEdit* const (&apEdits)[5], T_FLOAT (&afValues)[5]);

// One section's coefficients, for either converter (they differ only in the
// struct that holds the tables).
class WidgetSrcBiQuadFilterBase : public QGroupBox
{
    Q_OBJECT
public:
    int section() const { return m_iSection; }
    // 0 b0, 1 b1, 2 b2, 3 a1, 4 a2.
    QLineEdit* coefficientEdit(int iIndex) const { return m_pEdits[iIndex]; }

public slots:
    void updateParametersBiQuadFilter();

protected:
    // commit publishes the converter's editing tables.
    WidgetSrcBiQuadFilterBase(QScrollArea* pScrollArea, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot, int iSection,
                              const QString& qTitle, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator,
                              std::function<void()> commit);

private:
    int m_iSection;
    std::function<void()> m_commit;
    PlotBiQuadSrc* m_pPlot;           // the tab's
    T_FLOAT** m_ppfNumerator;         // the converter's editing table [sections][3]
    T_FLOAT** m_ppfDenominator;       // the converter's editing table [sections][2]
    QLineEdit* m_pEdits[5];
};

class WidgetSrcBiQuadFilter : public WidgetSrcBiQuadFilterBase
{
    Q_OBJECT
public:
    WidgetSrcBiQuadFilter(QScrollArea* pScrollArea, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot, int iSection,
                          const QString& qTitle, tTovixAlgCoreCommonSampleratecon* psSrc);
};

class WidgetSrcBiQuadFilter2 : public WidgetSrcBiQuadFilterBase
{
    Q_OBJECT
public:
    WidgetSrcBiQuadFilter2(QScrollArea* pScrollArea, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot, int iSection,
                           const QString& qTitle, tTovixAlgCoreCommonSamplerateconV2* psSrc);
};

// Shared body of the two tabs and of other cascades' pages: the parameter
// rows, one group per section from addSection, the response plot.
class TabSampleRateConversionBase : public TovixWidget
{
    Q_OBJECT
public:
    PlotBiQuadSrc* responsePlot() const { return m_pPlot; }
    QGroupBox* parameterGroup() const { return m_pParameters; }
    QGridLayout* parameterGrid() const { return m_pParameterGrid; }
    const QList<WidgetSrcBiQuadFilterBase*>& coefficientGroups() const { return m_groups; }
    // Sample rate of the response plot, Hz.
    float plotSampleRate() const { return m_fPlotSampleRate; }

protected:
    TabSampleRateConversionBase(TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Steps of the build; the rows hold the texts of column 0 and 1.
    void build(float fPlotSampleRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator, int iNumBiquads,
               const QString& qRow0, float fExternalRate, int iExternalFrameshift, float fInternalRate,
               int iInternalFrameshift);
    // Puts section iSection's group into m_pColumn (a child of m_pScroll's
    // widget); build calls it once per section, in order.
    virtual void addSection(int iSection, const QString& qTitle) = 0;
    // A converter's section group, listed by coefficientGroups().
    void addGroup(WidgetSrcBiQuadFilterBase* pGroup) { m_groups.append(pGroup); }

    QScrollArea* m_pScroll = nullptr;
    QVBoxLayout* m_pColumn = nullptr;
    PlotBiQuadSrc* m_pPlot = nullptr;

private:
    QGroupBox* m_pParameters = nullptr;
    QGridLayout* m_pParameterGrid = nullptr;
    QList<WidgetSrcBiQuadFilterBase*> m_groups;  // children of the tab
    float m_fPlotSampleRate = 0.0f;
};

class TabAlgoStructureTovixSampleRateConversion : public TabSampleRateConversionBase
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSampleRateConversion(tTovixAlgCoreCommonSampleratecon* psSrc,
                                              TovixWidget* pParentTovixWidget, QWidget* pParent);

protected:
    void addSection(int iSection, const QString& qTitle) override;

private:
    tTovixAlgCoreCommonSampleratecon* m_psSrc;  // not owned
};

class TabAlgoStructureTovixSampleRateConversion2 : public TabSampleRateConversionBase
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSampleRateConversion2(tTovixAlgCoreCommonSamplerateconV2* psSrc,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The rate at which the converter runs its cascade: the high side of
    // its integer stage.
    static float cascadeSampleRate(const tTovixAlgCoreCommonSamplerateconV2* psSrc);

protected:
    void addSection(int iSection, const QString& qTitle) override;

private:
    tTovixAlgCoreCommonSamplerateconV2* m_psSrc;  // not owned
};

#endif
