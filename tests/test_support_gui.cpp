/*
 * Helps widget tests judge what was drawn: where a picture goes, how many colours it shows and
 * whether an element sits properly in its box.
 */
#include "test_support_gui.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <set>

QString reviewPicture(const QString& qName)
{
#ifdef TOVIX_REVIEW_DIR
    QDir().mkpath(TOVIX_REVIEW_DIR);
    return QString(TOVIX_REVIEW_DIR) + "/" + qName;
#else
    Q_UNUSED(qName);
    return QString();
#endif
}

int colourCount(const QImage& image)
{
    // The set drops repeated colours; a row 7 pixels wide is sampled at x = 0, 3 and 6, and an
    // empty image gives 0.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

::testing::AssertionResult placedInDiagram(const QWidget* pElement, const QRect& box)
{
    const QRect g = pElement->geometry();
    const QSize need = pElement->minimumSizeHint();
    const bool bFits = need.width() <= box.width() && need.height() <= box.height();
    // With a box of 100 x 40 and a need of 120 x 30, the element must measure exactly 120 x 40 and
    // contain the box.
    if (bFits ? g == box : (g.contains(box) && g.size() == box.size().expandedTo(need)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << g.x() << "," << g.y() << " " << g.width() << " x " << g.height()
                                         << ", box " << box.x() << "," << box.y() << " " << box.width() << " x "
                                         << box.height() << ", needs " << need.width() << " x " << need.height();
}
