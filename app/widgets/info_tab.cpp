/*
 * Resolves an information page to a compiled-in resource once and later hands its URL to the
 * single registered view, which is shared by all descriptors and not owned here.
 */
#include "app/widgets/info_tab.h"

#include <QFile>

namespace
{
InfoTabView* s_pInformationView = nullptr;
}

InfoTab::InfoTab(const QString& qUrl) : m_qUrl(qUrl)
{
    // "qrc:/res/gui_pc_io.html" -> ":/res/gui_pc_io.html".  Only the compiled-in
    // resources are looked at, whatever the scheme.
    if (m_qUrl.contains(QLatin1Char(':')))
    {
        m_qResourcePath = QLatin1Char(':') + m_qUrl.section(QLatin1Char(':'), 1, 1);
        QFile file(m_qResourcePath);
        // Only the result of opening is kept; the file closes when it leaves this block.
        m_bAvailable = file.open(QIODevice::ReadOnly);
    }
}

bool InfoTab::showInfoPage() const
{
    if (!m_bAvailable)
        return false;
    if (s_pInformationView)
        s_pInformationView->loadInfoPage(m_qUrl);
    return true;
}

void InfoTab::setInformationView(InfoTabView* pView)
{
    s_pInformationView = pView;
}

InfoTabView* InfoTab::informationView()
{
    return s_pInformationView;
}
