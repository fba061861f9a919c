#ifndef TOVIX_PLOTTER_SPECTROGRAM_THREADS_H
#define TOVIX_PLOTTER_SPECTROGRAM_THREADS_H

// Render threads of a Qwt spectrogram (QwtPlotSpectrogram::setRenderThreadCount):
// 0 lets Qwt use one per processor.  Qwt joins them through Qt's thread
// pool, whose synchronisation the thread sanitizer cannot see, so its build
// renders on the GUI thread alone: the raster's reads stay visibly ordered
// against the refreshes of its data and against the data's deletion.
#if defined(__SANITIZE_THREAD__)
constexpr unsigned kTovixSpectrogramRenderThreads = 1;
#else
constexpr unsigned kTovixSpectrogramRenderThreads = 0;
#endif

#endif
