#ifndef TOVIX_TESTS_TEST_SUPPORT_GUI_H
#define TOVIX_TESTS_TEST_SUPPORT_GUI_H

// Helpers for the tests that draw widgets and plots; linked into the test
// programs above the core only.

#include "test_support.h"

#include <QString>

class QImage;

// File name of a picture for a person to review, in the build folder's
// "review" folder (created when missing); "" when the tests were built
// without one.
QString reviewPicture(const QString& qName);
// Distinct colours of a picture, every third pixel in both directions: a
// blank or one-colour grab has one.
int colourCount(const QImage& image);

#endif
