/*
 * Gives the program its window icons: resource 1 at the system's large and small icon sizes, or,
 * when the large one is missing, a 64 x 64 icon drawn with GDI+.
 */
#include <objidl.h>
#include <gdiplus.h>

#include "base/settings.h"
#include "app/startup_win.h"
#include "ui/theme.h"

HICON drawAppIcon() {
    Gdiplus::Bitmap bitmap(64, 64, PixelFormat32bppARGB);
    {
        // The Graphics is scoped so it is destroyed before GetHICON reads the bitmap.
        Gdiplus::Graphics g(&bitmap);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.Clear(Gdiplus::Color(0, 0, 0, 0));
        // The dark theme's accent of the chosen accent colour.
        const Colour c = darkAccentColour(settings.accent);
        // Four quarter arcs of radius 17.92 trace a rounded square that fills the whole 64 x 64
        // bitmap.
        const float r = 17.92f, d = r * 2;
        Gdiplus::GraphicsPath square;
        square.AddArc(0.0f, 0.0f, d, d, 180, 90);
        square.AddArc(64 - d, 0.0f, d, d, 270, 90);
        square.AddArc(64 - d, 64 - d, d, d, 0, 90);
        square.AddArc(0.0f, 64 - d, d, d, 90, 90);
        square.CloseFigure();
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, BYTE(redOf(c)), BYTE(greenOf(c)), BYTE(blueOf(c))));
        g.FillPath(&fill, &square);
        Gdiplus::Pen ring(Gdiplus::Color(255, 255, 255, 255), 8.32f);
        // The ring's box starts at 16.64 and is 30.72 wide, so 16.64 + 15.36 = 32 centres it on
        // the bitmap.
        g.DrawEllipse(&ring, 16.64f, 16.64f, 30.72f, 30.72f);
    }
    HICON icon = nullptr;
    bitmap.GetHICON(&icon);
    return icon;
}

AppIcons loadAppIcons(HINSTANCE instance) {
    AppIcons icons;
    icons.large = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                GetSystemMetrics(SM_CYICON), 0));
    icons.small = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (!icons.large) icons.large = drawAppIcon();
    // The small slot may share the large handle.
    if (!icons.small) icons.small = icons.large;
    return icons;
}
