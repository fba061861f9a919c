#include "app/layout/gui_layout_settings.h"

#include "ini/ini_read.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

TovixGuiLayoutSettings tovixGuiLayout;

void TovixGuiLayoutSettings::setDefaults()
{
    *this = TovixGuiLayoutSettings();
}

void TovixGuiLayoutSettings::readIni(const tTovixAlgCoreConfig* psList)
{
    if (!psList)
        return;
    iniReadBool("bEnableAnimation", m_bEnableAnimation, psList);
    iniReadInt("iAnimationDuration", m_iAnimationDuration, psList);
    iniReadBool("bEnableAutoscale", m_bEnableAutoscale, psList);
    iniReadFloat("fGuiAutoscaleAdjust", m_fGuiAutoscaleAdjust, psList);
    iniReadFloat("fGuiScaleFactorX", m_fGuiScaleFactorX, psList);
    iniReadFloat("fGuiScaleFactorY", m_fGuiScaleFactorY, psList);
    iniReadFloat("fZoomFactorInfoTab", m_fZoomFactorInfoTab, psList);
    iniReadText("pcLayoutFileName", m_qLayoutFileName, psList);
    iniReadBool("bShowDisabledAudioSources", m_bShowDisabledAudioSources, psList);
}

// ---------------------------------------------------------------------------
// Overview metrics

int TovixGuiMetrics::overviewBlockHeight()
{
    return static_cast<int>(38.0f * tovixGuiLayout.scaleFactorY());
}

int TovixGuiMetrics::overviewBlockWidth()
{
    return static_cast<int>(90.0f * tovixGuiLayout.scaleFactorX());
}

int TovixGuiMetrics::overviewBlockWidthNarrow()
{
    return static_cast<int>(80.0f * tovixGuiLayout.scaleFactorX());
}

int TovixGuiMetrics::heightInset()
{
    return tovixGuiLayout.heightInset();
}

int TovixGuiMetrics::widthInset()
{
    return tovixGuiLayout.widthInset();
}

// ---------------------------------------------------------------------------
// Text variants

struct TovixTextVariantRegistry
{
    QHash<const QWidget*, QString> wide;
    QHash<const QWidget*, QString> narrow;
};

TovixTextVariantRegistry* textVariantRegistry = nullptr;

QString textVariant(const TovixTextVariantRegistry* psRegistry, const QWidget* pWidget, bool bNarrow)
{
    if (!psRegistry)
        return QString();
    return (bNarrow ? psRegistry->narrow : psRegistry->wide).value(pWidget);
}

void setButtonTextVariant(QAbstractButton* pButton, bool bNarrow)
{
    const QString qText = textVariant(textVariantRegistry, pButton, bNarrow);
    if (pButton && !qText.isNull())
        pButton->setText(qText);
}

void setButtonTextVariant2(QAbstractButton* pButton, bool bNarrow)
{
    setButtonTextVariant(pButton, bNarrow);
}

void setLabelTextVariant(QLabel* pLabel, bool bNarrow)
{
    const QString qText = textVariant(textVariantRegistry, pLabel, bNarrow);
    if (pLabel && !qText.isNull())
        pLabel->setText(qText);
}
