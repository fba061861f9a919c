#ifndef TOVIX_GUI_COMMON_CONV_MATRIX_H
#define TOVIX_GUI_COMMON_CONV_MATRIX_H

// Tab of a matrix convolution selector (core/common/conv_matrix.h): a
// "Plots" page that picks the running engine (eActiveConvType) and draws up
// to four stored responses of (input, output) pairs, and a "Load" page with
// one file row per pair (row r = input x outputs + output).
//
// Loads go through the selector's builder calls (new partitions built off
// the processing thread, taken over at the next frame boundary); the engine
// choice is stored with TovixAlgCoreFieldStore.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "gui/common/conv_plot_row.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class TovixTabWidget;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonConvMatrix;

class TabAlgstructCommonConvOlsMatrixLoadChannel : public TabAlgstructCommonConvOlsCommonLoadChannel
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsMatrixLoadChannel(tTovixAlgCoreCommonConvMatrix* psConv, const QString& qLabel,
                                               QGridLayout* pGrid, int iInput, int iOutput, int iGridRow);

protected:
    bool load(const QByteArray& fileName) override;

private:
    tTovixAlgCoreCommonConvMatrix* m_psConv;  // not owned
    int m_iInput;
    int m_iOutput;
};

class TabAlgstructCommonConvOlsMatrixLoad : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsMatrixLoad(tTovixAlgCoreCommonConvMatrix* psConv, QWidget* pParent);
    ~TabAlgstructCommonConvOlsMatrixLoad() override;
    const QList<TabAlgstructCommonConvOlsMatrixLoadChannel*>& rows() const { return m_rows; }
    void setRowsEnabled(bool bEnabled);

signals:
    void impulseResponsesChanged();

public slots:
    void impulseResponseChanged();

private:
    tTovixAlgCoreCommonConvMatrix* m_psConv;  // not owned
    QList<TabAlgstructCommonConvOlsMatrixLoadChannel*> m_rows;  // owned (no parent)
    int m_iNumRows;
    int m_iNumInputs;
    int m_iNumOutputs;
};

class TabAlgstructCommonConvOlsMatrixPlotsChannel : public TabAlgstructCommonConvOlsCommonPlotsChannel
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsMatrixPlotsChannel(tTovixAlgCoreCommonConvMatrix* psConv, TovixStaticPlotVector* pPlot,
                                                QGridLayout* pGrid, int iRow, int iRowCount);
    QComboBox* inputBox() const { return m_pInput; }
    QComboBox* outputBox() const { return m_pOutput; }

public slots:
    void updatePlot() override;

private:
    tTovixAlgCoreCommonConvMatrix* m_psConv;  // not owned
    QComboBox* m_pInput;
    QComboBox* m_pOutput;
    QLabel* m_pTo;
};

class TabAlgstructCommonConvOlsMatrixPlots : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsMatrixPlots(tTovixAlgCoreCommonConvMatrix* psConv, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent);
    ~TabAlgstructCommonConvOlsMatrixPlots() override;

    // 0 "OLS CPU", 1 "Non-uniform OLS", 2 "Overlap-add", 3 "FIR".
    QRadioButton* engineButton(int iType) const { return m_pEngines[iType]; }
    QRadioButton* impulseResponseButton() const { return m_pImpulse; }
    QRadioButton* transferFunctionButton() const { return m_pTransfer; }
    const QList<TabAlgstructCommonConvOlsMatrixPlotsChannel*>& rows() const { return m_rows; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlots();
    void changeConvMode();
    void updateDataLabels();
    void changePlotMode();

private:
    tTovixAlgCoreCommonConvMatrix* m_psConv;  // not owned
    QRadioButton* m_pEngines[4];
    QRadioButton* m_pImpulse;
    QRadioButton* m_pTransfer;
    QList<TabAlgstructCommonConvOlsMatrixPlotsChannel*> m_rows;  // owned (no parent)
    TovixStaticPlotVector* m_pPlot;
    int m_iDataSize;
    float m_fT;
};

class TabAlgstructCommonConvOlsMatrix : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsMatrix(tTovixAlgCoreCommonConvMatrix* psConv, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);
    TabAlgstructCommonConvOlsMatrixPlots* plotsPage() const { return m_pPlots; }
    TabAlgstructCommonConvOlsMatrixLoad* loadPage() const { return m_pLoad; }
    void disableLoadWidgets();
    void enableLoadWidgets();

private:
    TovixTabWidget* m_pTabs;
    TabAlgstructCommonConvOlsMatrixPlots* m_pPlots;
    TabAlgstructCommonConvOlsMatrixLoad* m_pLoad;
};

#endif
