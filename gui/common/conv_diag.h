#ifndef TOVIX_GUI_COMMON_CONV_DIAG_H
#define TOVIX_GUI_COMMON_CONV_DIAG_H

// Tab of a per-channel convolution selector (core/common/conv_diag.h): a
// "Plots" page that picks the running engine and draws up to four stored
// responses (impulse responses over time or magnitudes in dB over
// frequency), and a "Load" page with one file row per channel.
//
// Loads go through the selector's builder calls, which build the engines'
// new partitions off the processing thread and hand them over at the next
// frame boundary, so loading while processing runs is safe.  The engine
// switches are stored with TovixAlgCoreFieldStore.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "gui/common/conv_plot_row.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TovixTabWidget;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonConvDiag;

class TabAlgstructCommonConvOlsDiagLoadChannel : public TabAlgstructCommonConvOlsCommonLoadChannel
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsDiagLoadChannel(tTovixAlgCoreCommonConvDiag* psConv, const QString& qLabel,
                                             QGridLayout* pGrid, int iChannel);

public slots:
    void fileNameChanged();

protected:
    bool load(const QByteArray& fileName) override;

private:
    tTovixAlgCoreCommonConvDiag* m_psConv;  // not owned
    int m_iChannel;
};

class TabAlgstructCommonConvOlsDiagLoad : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsDiagLoad(tTovixAlgCoreCommonConvDiag* psConv, QWidget* pParent);
    ~TabAlgstructCommonConvOlsDiagLoad() override;
    const QList<TabAlgstructCommonConvOlsDiagLoadChannel*>& rows() const { return m_rows; }
    void setRowsEnabled(bool bEnabled);

signals:
    void impulseResponsesChanged();

public slots:
    void impulseResponseChanged();
    void fileNamesChanged();

private:
    tTovixAlgCoreCommonConvDiag* m_psConv;  // not owned
    QList<TabAlgstructCommonConvOlsDiagLoadChannel*> m_rows;  // owned (no parent)
};

class TabAlgstructCommonConvOlsDiagPlotsChannel : public TabAlgstructCommonConvOlsCommonPlotsChannel
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsDiagPlotsChannel(tTovixAlgCoreCommonConvDiag* psConv, TovixStaticPlotVector* pPlot,
                                              QGridLayout* pGrid, int iRow, int iRowCount);
    QComboBox* choiceBox() const { return m_pChoice; }

public slots:
    void updatePlot() override;

private:
    tTovixAlgCoreCommonConvDiag* m_psConv;  // not owned
    QComboBox* m_pChoice;
};

class TabAlgstructCommonConvOlsDiagPlots : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsDiagPlots(tTovixAlgCoreCommonConvDiag* psConv, QWidget* pParent);
    ~TabAlgstructCommonConvOlsDiagPlots() override;

    QRadioButton* overlapSaveButton() const { return m_pOls; }
    QRadioButton* nonuniformButton() const { return m_pNonuniform; }
    QRadioButton* timeDomainButton() const { return m_pTimeDomain; }
    QRadioButton* impulseResponseButton() const { return m_pImpulse; }
    QRadioButton* transferFunctionButton() const { return m_pTransfer; }
    const QList<TabAlgstructCommonConvOlsDiagPlotsChannel*>& rows() const { return m_rows; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlots();
    void updateDataLabels();
    void changePlotMode();
    void changeConvMode();

private:
    tTovixAlgCoreCommonConvDiag* m_psConv;  // not owned
    QRadioButton* m_pOls;
    QRadioButton* m_pNonuniform;
    QRadioButton* m_pTimeDomain;
    QRadioButton* m_pImpulse;
    QRadioButton* m_pTransfer;
    QList<TabAlgstructCommonConvOlsDiagPlotsChannel*> m_rows;  // owned (no parent)
    TovixStaticPlotVector* m_pPlot;
    int m_iDataSize;
    float m_fT;
};

class TabAlgstructCommonConvOlsDiag : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsDiag(tTovixAlgCoreCommonConvDiag* psConv, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);
    TabAlgstructCommonConvOlsDiagPlots* plotsPage() const { return m_pPlots; }
    TabAlgstructCommonConvOlsDiagLoad* loadPage() const { return m_pLoad; }
    TovixTabWidget* tabs() const { return m_pTabs; }
    void disableLoadWidgets();
    void enableLoadWidgets();

private:
    TovixTabWidget* m_pTabs;
    TabAlgstructCommonConvOlsDiagPlots* m_pPlots;
    TabAlgstructCommonConvOlsDiagLoad* m_pLoad;
};

#endif
