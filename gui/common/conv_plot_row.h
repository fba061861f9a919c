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

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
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

// A load row of a page: the label in column 0, the file box (green when a
// response is loaded, red otherwise) in column 1 and "Browse" in column 2 of
// the grid row.  A committed name is handed to load(); a name of 256 bytes
// or more is ignored (no load, no colour change).
class TabAlgstructCommonConvOlsCommonLoadChannel : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonConvOlsCommonLoadChannel(const QString& qLabel, QGridLayout* pGrid, int iGridRow,
                                               const char* pcFileName, bool bLoaded);
    QComboBox* fileBox() const { return m_pFileBox; }
    QPushButton* browseButton() const { return m_pBrowse; }

signals:
    void impulseResponseChanged();

public slots:
    void browse();
    void getNewFile(QString fileName);

protected:
    // Loads the response of the row's file; true when it was loaded.
    virtual bool load(const QByteArray& fileName) = 0;

    QComboBox* m_pFileBox = nullptr;
    QPushButton* m_pBrowse = nullptr;
};

// The frame of a load page: a scroll area filling pPage whose widget holds
// the grid of the rows; finishConvLoadPage() puts a spacer below the rows.
struct tConvLoadPage
{
    QScrollArea* pScroll;
    QWidget* pInner;
    QVBoxLayout* pInnerLayout;
    QGridLayout* pGrid;
};
tConvLoadPage makeConvLoadPage(QWidget* pPage);
void finishConvLoadPage(const tConvLoadPage& page);

// The "Plot mode" group: "Impulse Response" (checked) and "Transfer function".
QGroupBox* makeConvPlotModeBox(QRadioButton** ppImpulse, QRadioButton** ppTransfer);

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
    // Draws a response of L samples (none: a silent one in the frequency
    // domain, an empty curve in time) as the row's curve with its label.
    void showResponse(const float* pfSamples, int L, float fSampleRate, const QString& qLabel);

    TovixStaticPlotVector* m_pPlot;  // the page's, shared by its rows
    QGridLayout* m_pGrid;
    bool bFrequencyDomainFlag = false;
    int m_iRow;
    int m_iRowCount;
    QCheckBox* m_pOn = nullptr;
    QDoubleSpinBox* m_pOffset = nullptr;
};

#endif
