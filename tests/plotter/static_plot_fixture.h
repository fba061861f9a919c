#ifndef TOVIX_TESTS_PLOTTER_STATIC_PLOT_FIXTURE_H
#define TOVIX_TESTS_PLOTTER_STATIC_PLOT_FIXTURE_H

// Helpers of the static plot tests: the float64 reference script
// (static_plot_ref.py), the samples a curve shows, the review folder and a
// save dialog that answers without a user.

#include "test_support_gui.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QwtPlotCurve;

// Runs static_plot_ref.py <command> on the input values with the number
// arguments; the values it wrote (empty when it failed).
std::vector<double> runStaticPlotReference(const std::string& command, const std::vector<double>& input,
                                           const std::vector<double>& args);
// A cascade of second-order sections for the "sections" reference: sign +1
// for denominators 1 + a1 z^-1 + a2 z^-2, -1 for 1 - a1 z^-1 - a2 z^-2.
struct SectionCascade
{
    double fs;
    double sign;
    std::vector<double> coefficients;  // b0 b1 b2 a1 a2 per section
    std::vector<double> frequencies;   // Hz
};
SectionCascade sectionCascade(const float* const* ppfNumerator, const float* const* ppfDenominator, int iSections,
                              double fs, double sign, const std::vector<double>& frequencies);
struct SectionResponse
{
    std::vector<double> level;         // dB
    std::vector<double> delaySamples;  // group delay in samples
};
// All cascades in one run of the script (empty when it failed).
std::vector<SectionResponse> referenceSections(const std::vector<SectionCascade>& cascades);

// The same for a command that reads a file; *pText receives <output>.txt
// when given.
std::vector<double> runStaticPlotReferenceOnFile(const std::string& command, const std::string& file,
                                                 std::string* pText);

// x and y of every sample the curve holds.
std::vector<double> curveX(const QwtPlotCurve* pCurve);
std::vector<double> curveY(const QwtPlotCurve* pCurve);

// reviewPicture() comes from test_support.h.

// Installs a save dialog that returns the given name and filter (and counts
// its calls) for the lifetime of the object.
class ScopedSaveDialog
{
public:
    ScopedSaveDialog(const QString& qName, const QString& qFilter);
    ~ScopedSaveDialog();
    int calls() const { return *m_piCalls; }
    QString caption() const { return *m_pqCaption; }
    QString folder() const { return *m_pqFolder; }
    QString filterList() const { return *m_pqFilterList; }

private:
    std::shared_ptr<int> m_piCalls;
    std::shared_ptr<QString> m_pqCaption;
    std::shared_ptr<QString> m_pqFolder;
    std::shared_ptr<QString> m_pqFilterList;
};

#endif
