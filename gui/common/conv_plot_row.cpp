#include "gui/common/conv_plot_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/widgets/file_chooser.h"
#include "plotter/static_plot_vector.h"

const char* const kConvFileLoadedStyle = "background-color: #AADDAA;";
const char* const kConvFileNotLoadedStyle = "background-color: #DDAAAA;";

bool convFileIsLoadable(const QString& qFileName)
{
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
    pfLoad(qName);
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
    m_pPlot->setDataLabelPosition(m_iRow, fXmax,
                                  fYmax - (fYmax - fYmin) * float(m_iRow + 1) / float(m_iRowCount + 1));
}

void TabAlgstructCommonConvOlsCommonPlotsChannel::changePlotMode(bool bFrequencyDomain)
{
    bFrequencyDomainFlag = bFrequencyDomain;
    m_pOffset->setValue(0.0);
}
