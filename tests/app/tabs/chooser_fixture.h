#ifndef TOVIX_TESTS_APP_TABS_CHOOSER_FIXTURE_H
#define TOVIX_TESTS_APP_TABS_CHOOSER_FIXTURE_H
// While it lives, every file or folder request is answered with `answer`
// ("" = cancelled) and kept in `requests`; no dialog is shown.

#include "app/widgets/file_chooser.h"

#include <vector>

struct ScopedChooser
{
    ScopedChooser()
    {
        setTovixChooser([this](const TovixChoiceRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    ~ScopedChooser() { setTovixChooser(nullptr); }
    ScopedChooser(const ScopedChooser&) = delete;
    ScopedChooser& operator=(const ScopedChooser&) = delete;

    std::vector<TovixChoiceRequest> requests;
    QString answer;
};

#endif
