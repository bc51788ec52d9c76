// Icon 128, the program's icon, drawn here: a blue tile with a white letter A
// (a font) and an orange check mark (revised). The drawing is laid out on a
// 32-unit square and scaled to the size asked for; each pixel is the coverage
// of 4 x 4 samples, so the edges are smooth at every size.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/res/icon.h"
#include "app/res/resource.h"
#include "app/res/resources.h"

namespace kanafix::app {

namespace {

constexpr double kDrawingSize = 32.0;
constexpr int kSamples = 4;

struct Point {
    double x;
    double y;
};

struct Color {
    double r, g, b;
};

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Inside a square from `low` to `high` with corners rounded by `radius`.
bool InRoundedSquare(Point p, double low, double high, double radius) {
    const double cx = std::clamp(p.x, low + radius, high - radius);
    const double cy = std::clamp(p.y, low + radius, high - radius);
    const double dx = p.x - cx;
    const double dy = p.y - cy;
    return p.x >= low && p.x <= high && p.y >= low && p.y <= high && dx * dx + dy * dy <= radius * radius;
}

bool OnStroke(Point p, const Point* points, int count, double halfWidth) {
    for (int i = 0; i + 1 < count; ++i) {
        if (DistanceToSegment(p, points[i], points[i + 1]) <= halfWidth) {
            return true;
        }
    }
    return false;
}

// The colour at one sample point, and whether anything is there.
bool SampleAt(Point p, Color& color) {
    static constexpr Point kLetterLeft[] = {{6.5, 24.5}, {12.5, 6.5}, {18.5, 24.5}};
    static constexpr Point kLetterBar[] = {{9.3, 18.0}, {15.7, 18.0}};
    static constexpr Point kCheck[] = {{16.5, 20.5}, {20.5, 25.0}, {27.5, 13.0}};
    if (OnStroke(p, kCheck, 3, 2.4)) {
        color = {0.96, 0.58, 0.10};
        return true;
    }
    if (OnStroke(p, kLetterLeft, 3, 1.9) || OnStroke(p, kLetterBar, 2, 1.5)) {
        color = {1.0, 1.0, 1.0};
        return true;
    }
    if (InRoundedSquare(p, 2.5, 29.5, 5.0)) {
        color = {0.16, 0.31, 0.53};
        return true;
    }
    if (InRoundedSquare(p, 1.5, 30.5, 6.0)) {
        color = {0.09, 0.19, 0.35};  // the tile's rim
        return true;
    }
    return false;
}

}  // namespace

ui::IconImage DrawProgramIcon(int size) {
    ui::IconImage icon;
    if (size <= 0) {
        return icon;
    }
    const double scale = kDrawingSize / size;
    icon.width = size;
    icon.height = size;
    icon.argb.resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Color sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{(x + (sx + 0.5) / kSamples) * scale,
                                  (y + (sy + 0.5) / kSamples) * scale};
                    Color color{};
                    if (SampleAt(p, color)) {
                        sum.r += color.r;
                        sum.g += color.g;
                        sum.b += color.b;
                        ++covered;
                    }
                }
            }
            uint32_t pixel = 0;
            if (covered > 0) {
                const auto channel = [covered](double total) {
                    return static_cast<uint32_t>(std::lround(total / covered * 255.0));
                };
                const uint32_t alpha =
                    static_cast<uint32_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
                pixel = (alpha << 24) | (channel(sum.r) << 16) | (channel(sum.g) << 8) | channel(sum.b);
            }
            icon.argb[static_cast<size_t>(y) * size + x] = pixel;
        }
    }
    return icon;
}

void AddIcons(ui::ResourceModule& module) {
    module.AddIcon(IDR_MAINFRAME, DrawProgramIcon(kProgramIconSize));
}

}  // namespace kanafix::app
