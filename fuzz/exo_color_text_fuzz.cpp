// Colour texts of exo.ini: any text gives a colour or the invalid colour,
// and a valid colour's own text reads back as the same colour.

#include "exo/exo_color_text.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QColor colour = iniColorFromText(text);
    if (colour.isValid())
    {
        QString back = iniColorText(colour);
        const int cut = back.indexOf('%');
        if (cut >= 0)
            back = back.left(cut);
        back.remove(' ');
        if (iniColorFromText(back).rgba() != colour.rgba())
            std::abort();
    }
    return 0;
}
