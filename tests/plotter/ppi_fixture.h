#ifndef TOVIX_TESTS_PLOTTER_PPI_FIXTURE_H
#define TOVIX_TESTS_PLOTTER_PPI_FIXTURE_H

// A plan position indicator over a display copy of one frame and the
// combined one (intensity maximum 100, grid lines 1 px), shown offscreen at
// 500 x 500 when asked.

#include <QCoreApplication>

#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"

struct PpiFixture
{
    TovixSonarDisplaySnapshot snap;
    TovixPlotPolarSpectrogram plot;
    PpiFixture(int rows, int cols, float aperture, float range, const TovixSonarSimScene* sim = nullptr,
               bool shown = false)
        : snap(2, rows, cols),
          plot(sim, snap.frames(), snap.contacts(), snap.numContactsAddress(), rows, cols, aperture, range, 100.0f,
               1.0f)
    {
        if (!shown)
            return;
        plot.setAttribute(Qt::WA_DontShowOnScreen);
        plot.resize(500, 500);
        plot.show();
        QCoreApplication::processEvents();
    }
};

#endif
