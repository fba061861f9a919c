#ifndef TOVIX_TESTS_TEST_SUPPORT_GUI_H
#define TOVIX_TESTS_TEST_SUPPORT_GUI_H

// Helpers for the tests that draw widgets and plots; linked into the test
// programs above the core only.

#include "test_support.h"

#include <QRect>
#include <QString>

#include <gtest/gtest.h>

class QImage;
class QWidget;

// File name of a picture for a person to review, in the build folder's
// "review" folder (created when missing); "" when the tests were built
// without one.
QString reviewPicture(const QString& qName);
// Distinct colours of a picture, every third pixel in both directions: a
// blank or one-colour grab has one.
int colourCount(const QImage& image);
// An element of a hand-drawn block diagram meant for the box: it lies in the
// box itself where it needs no more, else in a box grown to what it needs
// (its minimum size) that holds the given one.
::testing::AssertionResult placedInDiagram(const QWidget* pElement, const QRect& box);

#endif
