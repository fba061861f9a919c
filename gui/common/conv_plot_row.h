#ifndef TOVIX_GUI_COMMON_CONV_PLOT_ROW_H
#define TOVIX_GUI_COMMON_CONV_PLOT_ROW_H

// Pieces shared by the convolution tabs (conv_diag.h, conv_matrix.h,
// conv_fir.h): the plot-channel row that drives one curve of a page's plot,
// and the file box of a load row.
//
// A file box loads when the user commits a name (Enter, leaving the field,
// picking an item or Browse), never per keystroke, and only a regular file
// whose name is shorter than 256 bytes (UTF-8) is opened: a FIFO or device
// typed by mistake would block the GUI thread in open().

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class TovixStaticPlotVector;

extern const char* const kConvFileLoadedStyle;     // green
extern const char* const kConvFileNotLoadedStyle;  // red

// True when the name may be handed to a loader: shorter than 256 bytes and
// a regular file (following links).
bool convFileIsLoadable(const QString& qFileName);

// An editable combo box holding the one name; pfLoad gets the committed
// text (see above).
QComboBox* makeConvFileBox(const QString& qName, QObject* pContext, std::function<void(const QString&)> pfLoad);

// Browse: the file chooser (app/widgets/file_chooser.h) for a ".fir" file;
// a chosen name is added to the box unless present, made current and
// committed.  Nothing when cancelled.
void browseConvFile(QComboBox* pBox, QWidget* pParent, const std::function<void(const QString&)>& pfLoad);

// One curve of a page's plot: the check box "On", the offset box and its
// label in columns 0 to 2 of the row; derived rows add their choice boxes
// from column 3 and draw in updatePlot().
class TabAlgstructCommonConvOlsCommonPlotsChannel : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsCommonPlotsChannel(TovixStaticPlotVector* pPlot, QGridLayout* pGrid, int iRow,
                                                int iRowCount);

    QCheckBox* onBox() const { return m_pOn; }
    QDoubleSpinBox* offsetBox() const { return m_pOffset; }
    bool frequencyDomain() const { return bFrequencyDomainFlag; }

signals:
    void updateAllLimits();

public slots:
    virtual void updatePlot() {}
    void activatePlot(bool bVisible);
    void setOffset();
    void updateLimits();
    void changePlotMode(bool bFrequencyDomain);

protected:
    // The common controls; derived constructors call it first.
    void createCommonControls();

    TovixStaticPlotVector* m_pPlot;  // the page's, shared by its rows
    QGridLayout* m_pGrid;
    bool bFrequencyDomainFlag = false;
    int m_iRow;
    int m_iRowCount;
    QCheckBox* m_pOn = nullptr;
    QDoubleSpinBox* m_pOffset = nullptr;
};

#endif
