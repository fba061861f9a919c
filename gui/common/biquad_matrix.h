#ifndef TOVIX_GUI_COMMON_BIQUAD_MATRIX_H
#define TOVIX_GUI_COMMON_BIQUAD_MATRIX_H

// GUI side of the biquad matrix (core/common/biquad_matrix.h): the section
// object that writes a matrix into its owner's INI file, and the page with
// an overview of all elements (a button and a switch each) beside the
// biquad tab of the element in focus.
//
// Element switches store the cascades' bActive with TovixAlgCoreFieldStore;
// the matrix reads each once per frame.  Everything else goes through the
// element cascades' own tabs (gui/common/biquad.h).

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QScrollArea;
class TabAlgoStructureTovixCommonBiquadPlot;
class TovixAlgstructCommonBiquad;
struct tTovixAlgCoreCommonBiquadMatrix;

// Parameter object of one embedded matrix: one biquad section object per
// element (none while the matrix's filters are disabled).
class TovixAlgstructCommonBiquadMatrix
{
public:
    explicit TovixAlgstructCommonBiquadMatrix(tTovixAlgCoreCommonBiquadMatrix* psMatrix);
    ~TovixAlgstructCommonBiquadMatrix();

    tTovixAlgCoreCommonBiquadMatrix* matrix() const { return m_psMatrix; }
    // The matrix's activation under its key, then per element a heading and
    // the element's section under "<key> Channel<r>_<c> "; the flags go to
    // every element's writer.  Lines end with CR LF.
    QString writeBiquadMatrixIniSection(QString qIndent, bool bWriteNumBiquads, bool bWriteChannelActivation) const;

private:
    tTovixAlgCoreCommonBiquadMatrix* m_psMatrix;  // not owned
    std::vector<std::unique_ptr<TovixAlgstructCommonBiquad>> m_elements;  // row-major; null where none was made
};

class TabAlgoStructureTovixCommonBiMatrixPlot : public TovixWidget
{
    Q_OBJECT
public:
    // The matrix must outlive the page.
    TabAlgoStructureTovixCommonBiMatrixPlot(tTovixAlgCoreCommonBiquadMatrix* psMatrix, TovixWidget* pParentTovixWidget,
                                            QWidget* pParent);

    // Row-major, index r * columns + c.
    const QList<QPushButton*>& elementButtons() const { return m_buttons; }
    const QList<QCheckBox*>& elementSwitches() const { return m_switches; }
    const QList<TabAlgoStructureTovixCommonBiquadPlot*>& elementTabs() const { return m_tabs; }
    QCheckBox* deactivateAllBox() const { return m_pDeactivateAll; }
    QGroupBox* overviewGroup() const { return m_pOverview; }
    int focusIndex() const { return m_iFocus; }

    static const char* const kFocusStyle;       // at construction
    static const char* const kFocusStyleShort;  // after a change of focus

public slots:
    void controlActivationOfFilters(int iState);
    void enablePushButton(int iCheckBox);
    void showBiquadGui(int iPushButton);

private:
    tTovixAlgCoreCommonBiquadMatrix* m_psMatrix;  // not owned
    QGridLayout* m_pMainGrid;
    QScrollArea* m_pScroll;
    QGroupBox* m_pOverview;
    QCheckBox* m_pDeactivateAll;
    QList<QPushButton*> m_buttons;
    QList<QCheckBox*> m_switches;
    QList<TabAlgoStructureTovixCommonBiquadPlot*> m_tabs;
    int m_iFocus = 0;
};

#endif
