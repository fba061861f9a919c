#ifndef TOVIX_APP_LAYOUT_GUI_LAYOUT_SETTINGS_H
#define TOVIX_APP_LAYOUT_GUI_LAYOUT_SETTINGS_H

// Layout metrics of the front end, below every widget.
//
// TovixGuiLayoutSettings is one process-wide record (tovixGuiLayout) of layout
// metrics that every widget reads directly: contents margins, spacing, insets,
// scale factors, zoom of information pages, tab animation, the style-sheet
// file.  Its keys are read from gui.ini and then from the user's main settings
// file, which overrides them (the GUI settings of app/main do both).
//
// TovixGuiMetrics turns the scale factors into pixel sizes of the
// block-diagram overview pages; the GUI settings (TovixGuiSettings) offer the
// same functions as their own.  The text variants give overview widgets a
// wide and a narrow text.  GUI thread only.

#include <algorithm>
#include <QString>

struct tTovixAlgCoreConfig;
struct tTovixAlgCoreParamTable;
class QAbstractButton;
class QLabel;
class QWidget;

class TovixGuiLayoutSettings
{
public:
    // Sets every metric to its default (also the values of the static
    // initialisation).
    void setDefaults();
    // Clears the valid flag (the GUI controller is gone).
    void invalidate() { m_bValid = false; }
    // Reads the layout keys of a loaded INI list (null: nothing changes).
    void readIni(const tTovixAlgCoreConfig* psList);
    // The layout keys (for the writer of gui.ini and tests).
    static const tTovixAlgCoreParamTable* paramTable();

    bool isValid() const { return m_bValid; }
    bool deferPageBuilding() const { return m_bDeferPageBuilding; }
    int contentMarginLeft() const { return m_iContentMarginLeft; }
    int contentMarginTop() const { return m_iContentMarginTop; }
    int contentMarginRight() const { return m_iContentMarginRight; }
    int contentMarginBottom() const { return m_iContentMarginBottom; }
    int layoutSpacing() const { return m_iLayoutSpacing; }
    int heightInset() const { return m_iHeightInset; }
    int widthInset() const { return m_iWidthInset; }
    bool showDisabledAudioSources() const { return m_bShowDisabledAudioSources; }
    const QString& layoutFileName() const { return m_qLayoutFileName; }
    bool isAutoscaleEnabled() const { return m_bEnableAutoscale; }
    float autoscaleAdjust() const { return m_fGuiAutoscaleAdjust; }
    float scaleFactorX() const { return m_fGuiScaleFactorX; }
    float scaleFactorY() const { return m_fGuiScaleFactorY; }
    float zoomFactorInfoTab() const { return m_fZoomFactorInfoTab; }
    bool isAnimationEnabled() const { return m_bEnableAnimation; }
    int animationDuration() const { return m_iAnimationDuration; }

    // Used by the autoscale of the GUI controller.
    void setScaleFactorX(float f) { m_fGuiScaleFactorX = f; }
    void setScaleFactorY(float f) { m_fGuiScaleFactorY = f; }
    void setZoomFactorInfoTab(float f) { m_fZoomFactorInfoTab = f; }
    // Used by tests (off by default and in every file).
    void setDeferPageBuilding(bool bDefer) { m_bDeferPageBuilding = bDefer; }
    // Used by tests and by callers that switch the tab animation at run time.
    void setAnimation(bool bEnabled, int iDurationMs)
    {
        m_bEnableAnimation = bEnabled;
        m_iAnimationDuration = iDurationMs;
    }

private:
    bool m_bValid = true;
    bool m_bDeferPageBuilding = false;
    int m_iContentMarginLeft = 3;   // px
    int m_iContentMarginTop = 3;    // px
    int m_iContentMarginRight = 3;  // px
    int m_iContentMarginBottom = 3; // px
    int m_iLayoutSpacing = 3;       // px
    int m_iHeightInset = 8;         // px, subtracted from a window's height for its central tab widget
    int m_iWidthInset = 10;         // px, likewise from its width
    bool m_bShowDisabledAudioSources = true;
    QString m_qLayoutFileName;      // style sheet of the main window
    bool m_bEnableAutoscale = false;
    float m_fGuiAutoscaleAdjust = 1.0f;
    float m_fGuiScaleFactorX = 1.0f;
    float m_fGuiScaleFactorY = 1.0f;
    float m_fZoomFactorInfoTab = 1.0f;
    bool m_bEnableAnimation = false;
    int m_iAnimationDuration = 300; // ms
};

extern TovixGuiLayoutSettings tovixGuiLayout;

// Pixel metrics of the block-diagram overview pages, from tovixGuiLayout
// (float products truncated towards zero).
struct TovixGuiMetrics
{
    static int overviewBlockHeight();
    static int overviewBlockWidth();
    static int overviewBlockWidthNarrow();
    static int overviewCheckBoxHeight() { return 18; }
    // An "On" box beside a block: 45 pixels wide, or, where the gap to the
    // next block leaves less, that gap less 5 (never narrower than high), so
    // the box ends before the next block.
    static int overviewOnBoxWidth(int iGap) { return std::min(45, std::max(overviewCheckBoxHeight(), iGap - 5)); }
    static int overviewMaxRowGap() { return 15; }
    static int overviewNarrowWidthThreshold() { return 1200; }
    static int heightInset();
    static int widthInset();
};

// Wide and narrow texts of overview widgets, looked up per widget.  No
// registry exists unless a page installs one; without it the setters below
// leave every text unchanged.
struct TovixTextVariantRegistry;
extern TovixTextVariantRegistry* textVariantRegistry;

// Text of the widget from the narrow table when bNarrow is set, else from the
// wide one; a null text when there is no registry or no entry.
QString textVariant(const TovixTextVariantRegistry* psRegistry, const QWidget* pWidget, bool bNarrow);
void setButtonTextVariant(QAbstractButton* pButton, bool bNarrow);
void setButtonTextVariant2(QAbstractButton* pButton, bool bNarrow);
void setLabelTextVariant(QLabel* pLabel, bool bNarrow);

#endif
