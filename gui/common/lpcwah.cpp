/*
 * Writes an LPC wah-wah's settings as INI text and offers a tab that plays it like a pedal. The
 * writer walks the grid of vowels and puts out the name, gain and poles of each. The tab turns two
 * slider positions into a point in that same grid, hands it to the module and plots the response
 * of the module's filter. Both sides index the grid as [y][x], with iVowelspaceDim1 counting y and
 * iVowelspaceDim2 counting x.
 */
#include "gui/common/lpcwah.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

#include "app/widgets/scroll_page.h"
#include "core/common/lpcwah.h"
#include "core/runtime/message.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"
#include "plotter/static_plot_vector.h"

namespace
{


// A name as a bare INI value that reads back as written.
QString safeVowelName(const char* pcName)
{
    // Characters are replaced one for one, so the length stays: "a b;" becomes "a_b_". Two stored
    // names may end up equal this way, as "a b" and "a_b" do.
    QString name = QString::fromLatin1(pcName);
    bool bChanged = false;
    for (QChar& c : name)
    {
        // The first test covers the control characters and the blank, 0x20. Latin-1 letters such
        // as umlauts pass unchanged.
        const ushort u = c.unicode();
        if (u < 0x21 || u == 0x7F || u == '%' || u == ';' || u == '"')
        {
            c = QLatin1Char('_');
            bChanged = true;
        }
    }
    if (bChanged)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "LPC wahwah: vowel name '%s' holds characters an INI file cannot keep; written as '%s'.",
                             QString::fromLatin1(pcName).toUtf8().constData(), name.toUtf8().constData());
    return name;
}

}  // namespace

// Gives an empty string for a null module. The general keys come first, then one block per vowel,
// indented three blanks deeper. Lines are built from the addresses of the module's fields, so the
// writer needs both parameter tables of the type.
QString writeLpcwahIniSection(const tTovixAlgCoreCommonLpcwah* ps, const QString& qActiveMode, const QString& qPrefix,
                              const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    const QString I = qIndent;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonLpcwahGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, qPrefix);
    QString text = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    text += I + QStringLiteral("% --- Number of poles and vowel space dimensions") + kCrLf;
    text += iniPaddedLine(w, I, &ps->iNumPoles, 7);
    text += w.line(I, &ps->iVowelspaceDim1);
    text += w.line(I, &ps->iVowelspaceDim2);
    text += kCrLf;
    const QString J = I + QStringLiteral("   ");
    auto fixedLine = [&](const T_FLOAT* pf, int iWidth) { return w.lineWithValue(J, pf, w.fixed(pf, iWidth, 8)); };
    text += iniSectionHeader(J, QStringLiteral("Poles of LP filters"));
    // The x index runs fastest. With iVowelspaceDim1 = 2, iVowelspaceDim2 = 3 and 4 poles there
    // are six blocks, (0,0), (1,0), (2,0), (0,1) and so on, each with a name, a gain and eight
    // pole lines.
    for (int y = 0; y < ps->iVowelspaceDim1; ++y)
        for (int x = 0; x < ps->iVowelspaceDim2; ++x)
        {
            text += J + QStringLiteral("% --- Vowel at position (x,y)=(%1,%2)").arg(x).arg(y) + kCrLf;
            text += w.lineWithValue(J, ps->pppchVowelName[y][x], safeVowelName(ps->pppchVowelName[y][x]));
            text += fixedLine(&ps->ppfPrototypeGain[y][x], 10);
            text += kCrLf;
            // Each pole takes two lines, real part before imaginary part.
            for (int m = 0; m < ps->iNumPoles; ++m)
            {
                const tTovixAlgCoreComplex& c = ps->pppcPrototypePoles[y][x][m];
                text += fixedLine(&c.re, 11);
                text += fixedLine(&c.im, 11);
            }
            text += kCrLf;
        }
    return text;
}

TabAlgoStructureTovixCommonAudioEffectsLpcwah::TabAlgoStructureTovixCommonAudioEffectsLpcwah(
    tTovixAlgCoreCommonLpcwah* psLpcwah, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psLpcwah(psLpcwah)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    auto* pGroup = new QGroupBox(tr("Interpolation x/y control"), pInner);
    pGroup->setFixedWidth(500);
    auto* pGroupGrid = new QGridLayout(pGroup);
    m_pLabelX = new QLabel(pGroup);
    m_pLabelY = new QLabel(pGroup);
    m_pSliderX = new QSlider(Qt::Horizontal, pGroup);
    m_pSliderY = new QSlider(Qt::Vertical, pGroup);
    m_pSliderX->setObjectName(QStringLiteral("x"));
    m_pSliderY->setObjectName(QStringLiteral("y"));
    m_pSliderX->setMinimumWidth(160);
    m_pSliderY->setMinimumHeight(160);
    pGroupGrid->addWidget(m_pLabelX, 0, 0);
    pGroupGrid->addWidget(m_pSliderX, 0, 1, Qt::AlignHCenter);
    pGroupGrid->addWidget(m_pSliderY, 1, 1, Qt::AlignHCenter);
    pGroupGrid->addWidget(m_pLabelY, 2, 1, Qt::AlignHCenter);
    pGroupGrid->setColumnMinimumWidth(0, 40);
    // Each slider gets its range and middle value before it is connected. Otherwise setValue would
    // call sliderChanged while m_pPlot is not yet created.
    for (QSlider* p : {m_pSliderX, m_pSliderY})
    {
        p->setRange(0, m_iSliderResolution);
        p->setValue(m_iSliderResolution / 2);
        connect(p, &QSlider::valueChanged, this, &TabAlgoStructureTovixCommonAudioEffectsLpcwah::sliderChanged);
    }
    pGrid->addWidget(pGroup, 0, 0);

    m_pPlot = new TovixStaticPlotVector(pInner, 0.0f, 0.5f * m_psLpcwah->fSampleRate, m_iNumPlotPoints, 5, 0, false,
                                        false);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    m_pPlot->setYLabel(tr("Magnitude in dB"), QwtPlot::yLeft);
    m_pPlot->setYLimits(-80.0f, 10.0f);
    pGrid->addWidget(m_pPlot, 0, 1);

    // Fills the labels and the plot for the first time. It also sets the module's position, so
    // opening the tab moves the wah to the centre of the vowel space.
    sliderChanged();
}

// Serves both sliders: whichever moved, both positions are read again and set together.
void TabAlgoStructureTovixCommonAudioEffectsLpcwah::sliderChanged()
{
    tTovixAlgCoreCommonLpcwah* ps = m_psLpcwah;
    const float fRes = static_cast<float>(m_iSliderResolution);
    // Maps 0..256 onto 0..dimension - 1. With three vowels along y, slider value 64 gives 0.50,
    // 128 gives 1.00 and 256 gives 2.00; fractions lie between vowels. A dimension of 1 gives 0
    // throughout.
    const float y = static_cast<float>(ps->iVowelspaceDim1 - 1) * (static_cast<float>(m_pSliderY->value()) / fRes);
    const float x = static_cast<float>(ps->iVowelspaceDim2 - 1) * (static_cast<float>(m_pSliderX->value()) / fRes);
    m_pLabelY->setText(QStringLiteral("y = %1").arg(static_cast<double>(y), 0, 'f', 2));
    m_pLabelX->setText(QStringLiteral("x = %1").arg(static_cast<double>(x), 0, 'f', 2));
    TovixAlgCoreCommonLpcwahSetPosition(ps, y, x);
    // Must come after the position is set, so that the plot shows the filter for the new position.
    m_pPlot->computeBiquadFreqResponse(ps->psBiquad, 0, 0, 1, 0);
    m_pPlot->showDataDB(0, nullptr, nullptr, 0.0f, 1.0f);
}
