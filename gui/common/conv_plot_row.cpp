/*
 * Builds the rows and frames that the convolution pages are assembled from. On a load row, a
 * committed name goes through getNewFile(), which checks it, calls the derived row's load(),
 * colours the box and signals success. On a plot row, a new offset goes through setOffset() to the
 * derived updatePlot(), which draws with showResponse(), and the page is then asked to refresh the
 * limits. Plot rows draw into a plot they share and address their curve by row index.
 */
#include "gui/common/conv_plot_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/widgets/file_chooser.h"
#include "plotter/static_plot_vector.h"

const char* const kConvFileLoadedStyle = "background-color: #AADDAA;";
const char* const kConvFileNotLoadedStyle = "background-color: #DDAAAA;";

bool convFileIsLoadable(const QString& qFileName)
{
    // The limit counts UTF-8 bytes, not characters: 150 letters of two bytes each make 300 and are
    // refused. isFile() checks the type without opening the file.
    if (qFileName.isEmpty() || qFileName.toUtf8().size() >= 256)
        return false;
    return QFileInfo(qFileName).isFile();
}

QComboBox* makeConvFileBox(const QString& qName, QObject* pContext, std::function<void(const QString&)> pfLoad)
{
    auto* pBox = new QComboBox();
    pBox->setEditable(true);
    pBox->setInsertPolicy(QComboBox::NoInsert);  // the rows add names themselves
    pBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pBox->addItem(qName);
    // pContext bounds the life of both connections: a load row's pfLoad captures the row, and Qt
    // drops the connections once that context is destroyed.
    QObject::connect(pBox->lineEdit(), &QLineEdit::editingFinished, pContext,
                     [pBox, pfLoad]() { pfLoad(pBox->currentText()); });
    QObject::connect(pBox, QOverload<int>::of(&QComboBox::activated), pContext,
                     [pBox, pfLoad](int) { pfLoad(pBox->currentText()); });
    return pBox;
}

void browseConvFile(QComboBox* pBox, QWidget* pParent, const std::function<void(const QString&)>& pfLoad)
{
    const QString qName = tovixChooseOpenFile(pParent, QStringLiteral("Open impulse response file"), QString(),
                                              QStringLiteral("Impulse response files (*.fir)"));
    if (qName.isEmpty())
        return;
    int iIndex = pBox->findText(qName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        pBox->addItem(qName);
        iIndex = pBox->count() - 1;
    }
    pBox->setCurrentIndex(iIndex);
    // setCurrentIndex() does not emit activated, so the load is started by hand. This also reloads
    // a file that was already current.
    pfLoad(qName);
}

// ---------------------------------------------------------------- load row

TabAlgstructCommonConvOlsCommonLoadChannel::TabAlgstructCommonConvOlsCommonLoadChannel(const QString& qLabel,
                                                                                       QGridLayout* pGrid,
                                                                                       int iGridRow,
                                                                                       const char* pcFileName,
                                                                                       bool bLoaded)
    : QWidget(nullptr)
{
    pGrid->addWidget(new QLabel(qLabel), iGridRow, 0);
    m_pFileBox = makeConvFileBox(QString::fromUtf8(pcFileName != nullptr ? pcFileName : ""), this,
                                 [this](const QString& qName) { getNewFile(qName); });
    // The caller passes bLoaded because load() is pure virtual and cannot be called from this
    // constructor; building a row loads nothing.
    m_pFileBox->setStyleSheet(bLoaded ? kConvFileLoadedStyle : kConvFileNotLoadedStyle);
    pGrid->addWidget(m_pFileBox, iGridRow, 1);
    m_pBrowse = new QPushButton(QStringLiteral("Browse"));
    pGrid->addWidget(m_pBrowse, iGridRow, 2);
    connect(m_pBrowse, &QPushButton::clicked, this, &TabAlgstructCommonConvOlsCommonLoadChannel::browse);
}

void TabAlgstructCommonConvOlsCommonLoadChannel::browse()
{
    browseConvFile(m_pFileBox, m_pFileBox, [this](const QString& qName) { getNewFile(qName); });
}

void TabAlgstructCommonConvOlsCommonLoadChannel::getNewFile(QString fileName)
{
    if (fileName.toUtf8().size() >= 256)
        return;  // ignored: no load, no colour change
    // The && keeps load() from seeing an empty name or anything but a regular file; such a name
    // just turns the box red. The signal is sent on success alone, so listeners do not refresh
    // after a failed attempt.
    const bool bLoaded = convFileIsLoadable(fileName) && load(fileName.toUtf8());
    m_pFileBox->setStyleSheet(bLoaded ? kConvFileLoadedStyle : kConvFileNotLoadedStyle);
    if (bLoaded)
        emit impulseResponseChanged();
}

tConvLoadPage makeConvLoadPage(QWidget* pPage)
{
    tConvLoadPage page;
    auto* pLayout = new QVBoxLayout(pPage);
    page.pScroll = new QScrollArea(pPage);
    page.pScroll->setWidgetResizable(true);
    pLayout->addWidget(page.pScroll);
    // Has no parent until finishConvLoadPage() gives it to the scroll area, which then owns it.
    // The rows go into pGrid between the two calls.
    page.pInner = new QWidget();
    page.pInnerLayout = new QVBoxLayout(page.pInner);
    page.pGrid = new QGridLayout();
    page.pInnerLayout->addLayout(page.pGrid);
    return page;
}

void finishConvLoadPage(const tConvLoadPage& page)
{
    page.pInnerLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    page.pScroll->setWidget(page.pInner);
}

QGroupBox* makeConvPlotModeBox(QRadioButton** ppImpulse, QRadioButton** ppTransfer)
{
    auto* pPlotMode = new QGroupBox(QStringLiteral("Plot mode"));
    auto* pPlotModeLayout = new QHBoxLayout(pPlotMode);
    *ppImpulse = new QRadioButton(QStringLiteral("Impulse Response"));
    *ppTransfer = new QRadioButton(QStringLiteral("Transfer function"));
    (*ppImpulse)->setChecked(true);
    // Adding the buttons to this layout makes them children of the group box, which owns them and
    // makes them mutually exclusive.
    pPlotModeLayout->addWidget(*ppImpulse);
    pPlotModeLayout->addWidget(*ppTransfer);
    return pPlotMode;
}

// ---------------------------------------------------------------- plot row

TabAlgstructCommonConvOlsCommonPlotsChannel::TabAlgstructCommonConvOlsCommonPlotsChannel(TovixStaticPlotVector* pPlot,
                                                                                         QGridLayout* pGrid, int iRow,
                                                                                         int iRowCount)
    : QWidget(nullptr), m_pPlot(pPlot), m_pGrid(pGrid), m_iRow(iRow), m_iRowCount(iRowCount)
{
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::createCommonControls()
{
    m_pOn = new QCheckBox(QStringLiteral("On"));
    // State and value are set before each connect, so no slot runs here. An early valueChanged
    // would reach the derived updatePlot() before that row has made its choice boxes.
    m_pOn->setChecked(true);
    connect(m_pOn, &QCheckBox::toggled, this, &TabAlgstructCommonConvOlsCommonPlotsChannel::activatePlot);
    m_pOffset = new QDoubleSpinBox();
    m_pOffset->setSingleStep(0.1);
    m_pOffset->setMinimum(-10.0);
    m_pOffset->setMaximum(10.0);
    m_pOffset->setValue(0.0);
    connect(m_pOffset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgstructCommonConvOlsCommonPlotsChannel::setOffset);
    m_pGrid->addWidget(m_pOn, m_iRow, 0);
    m_pGrid->addWidget(m_pOffset, m_iRow, 1);
    m_pGrid->addWidget(new QLabel(QStringLiteral("Offset")), m_iRow, 2);
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::activatePlot(bool bVisible)
{
    m_pPlot->setDataVisible(m_iRow, bVisible);
    if (!bVisible)
        m_pOffset->setValue(0.0);
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::setOffset()
{
    updatePlot();
    emit updateAllLimits();
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::updateLimits()
{
    const float fYmax = m_pPlot->getYmax();
    const float fYmin = m_pPlot->getYmin();
    const float fXmax = m_pPlot->getXmax();
    // Spreads the labels evenly down the right edge, the + 1 terms keeping them off the top and
    // bottom. With four rows and limits 1 and -1, row 0 lands at 1 - 2 * 1/5 = 0.6 and row 3 at
    // -0.6.
    m_pPlot->setDataLabelPosition(m_iRow, fXmax,
                                  fYmax - (fYmax - fYmin) * float(m_iRow + 1) / float(m_iRowCount + 1));
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::changePlotMode(bool bFrequencyDomain)
{
    // The flag must change first: resetting a non-zero offset redraws at once through setOffset(),
    // and that has to use the new domain. If the offset is already 0.0 no signal comes, and the
    // redraw is up to the caller.
    bFrequencyDomainFlag = bFrequencyDomain;
    m_pOffset->setValue(0.0);
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::showResponse(const float* pfSamples, int L, float fSampleRate,
                                                               const QString& qLabel)
{
    const float fOffset = static_cast<float>(m_pOffset->value());
    float* pf = const_cast<float*>(pfSamples);
    if (bFrequencyDomainFlag)
    {
        // A row without a response shows the floor of a silent one.
        float fSilence = 0.0f;
        const bool bEmpty = pf == nullptr || L < 1;
        // The samples go in here and showDataDB() gets none, so the two calls belong together in
        // this order. An empty response becomes one zero sample, which keeps the count at 1 or
        // more.
        m_pPlot->computeAbsDFT(bEmpty ? &fSilence : pf, fSampleRate, false, m_pPlot->getDataSize(), bEmpty ? 1 : L);
        m_pPlot->showDataDB(m_iRow, nullptr, nullptr, fOffset, 1.0f, m_pPlot->getDataSize());
    }
    else
    {
        m_pPlot->showDataLinear(m_iRow, pf != nullptr && L > 0 ? pf : nullptr, nullptr, fOffset, 1.0f, L > 0 ? L : 0);
    }
    m_pPlot->setDataLabel(m_iRow, qLabel);
}
