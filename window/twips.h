#pragma once

#include <QRect>

namespace ostrane {

// The window's layout is measured in twips: 1/1440 inch, 15 to a pixel at 96 dots per inch. Qt's
// logical pixels are 96-dpi pixels scaled as one piece on denser screens.
constexpr int kTwipsPerPixel = 15;

constexpr int pixelsFromTwips(int twips)
{
    return twips / kTwipsPerPixel;
}

constexpr QRect rectFromTwips(int left, int top, int width, int height)
{
    return QRect(pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width), pixelsFromTwips(height));
}

} // namespace ostrane
