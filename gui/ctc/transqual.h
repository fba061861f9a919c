#ifndef TOVIX_GUI_CTC_TRANSQUAL_H
#define TOVIX_GUI_CTC_TRANSQUAL_H

// Page of a transmission-quality stage (CTC pre and CTC post each have one):
// telephone, wide-band or ultra wide-band, and the cascade's magnitude
// response and group delay.  At construction the button of the quality the
// cascade holds is checked (none for coefficients of another design) and
// nothing is redesigned; a click redesigns the cascade, which reaches the
// processing thread whole at the next frame boundary.

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class QRadioButton;
class TovixStaticPlotVector;
struct tTovixAlgCoreCtcTransqual;

class TabAlgoStructureTovixCtcTransqual : public TovixWidget
{
    Q_OBJECT
public:
    // The stage must outlive the page.
    TabAlgoStructureTovixCtcTransqual(tTovixAlgCoreCtcTransqual* psTransqual, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);

    QRadioButton* telephoneButton() const { return m_pButtons[0]; }
    QRadioButton* wideBandButton() const { return m_pButtons[1]; }
    QRadioButton* ultraWideBandButton() const { return m_pButtons[2]; }
    QGroupBox* controls() const { return m_pGroup; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    // Applies the checked quality to the cascade and redraws the response.
    void updateParametersBiquadFilter();

private:
    // Checks the button of the quality the cascade holds (none for another design).
    void showCurrentQuality();
    void redraw();

    tTovixAlgCoreCtcTransqual* m_psTransqual;  // not owned
    QGroupBox* m_pGroup = nullptr;
    QRadioButton* m_pButtons[3] = {nullptr, nullptr, nullptr};
    TovixStaticPlotVector* m_pPlot = nullptr;
};

#endif
