/*
 * Holds the process-wide layout record, loads it from INI lists, and derives overview-page pixel
 * sizes and widget texts. readIni passes the record and the table from paramTable to the core's
 * table reader, which ties each key to a member. The metrics read tovixGuiLayout on each call, so
 * a scale factor changed later affects only sizes requested afterwards.
 */
#include "app/layout/gui_layout_settings.h"

#include "core/runtime/param_table.h"
#include "ini/ini_read.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

TovixGuiLayoutSettings tovixGuiLayout;

// Assigning a fresh object also sets the valid flag again after invalidate() and turns deferred
// page building off.
void TovixGuiLayoutSettings::setDefaults()
{
    *this = TovixGuiLayoutSettings();
}

void TovixGuiLayoutSettings::readIni(const tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
}

const tTovixAlgCoreParamTable* TovixGuiLayoutSettings::paramTable()
{
    typedef TovixGuiLayoutSettings T;
    // Margins, spacing and insets have no entry here, so reading an INI list leaves them as they
    // are.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, m_bEnableAnimation, "bEnableAnimation"),
        TOVIX_PARAM(T, m_iAnimationDuration, "iAnimationDuration").unit("ms"),
        TOVIX_PARAM(T, m_bEnableAutoscale, "bEnableAutoscale"),
        TOVIX_PARAM(T, m_fGuiAutoscaleAdjust, "fGuiAutoscaleAdjust"),
        TOVIX_PARAM(T, m_fGuiScaleFactorX, "fGuiScaleFactorX"),
        TOVIX_PARAM(T, m_fGuiScaleFactorY, "fGuiScaleFactorY"),
        TOVIX_PARAM(T, m_fZoomFactorInfoTab, "fZoomFactorInfoTab"),
        TOVIX_PARAM_CUSTOM(T, m_qLayoutFileName, "pcLayoutFileName", iniParseQString, iniFormatQString),
        TOVIX_PARAM(T, m_bShowDisabledAudioSources, "bShowDisabledAudioSources"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("GUI layout settings", kParams);
    return &kTable;
}

// ---------------------------------------------------------------------------
// Overview metrics

int TovixGuiMetrics::overviewBlockHeight()
{
    // With a vertical factor of 1.25 the product is 47.5 and the height becomes 47.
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
    // The widget pointer is only a hash key and is not dereferenced, so null is allowed here; the
    // setters check it afterwards.
    return (bNarrow ? psRegistry->narrow : psRegistry->wide).value(pWidget);
}

void setButtonTextVariant(QAbstractButton* pButton, bool bNarrow)
{
    const QString qText = textVariant(textVariantRegistry, pButton, bNarrow);
    // Tests isNull, not isEmpty: a registered empty but non-null text still clears the button,
    // while a missing entry keeps the current text.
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
