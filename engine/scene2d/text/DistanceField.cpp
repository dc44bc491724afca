/*
 * Turns the 8-bit coverage of a glyph into a field of bytes that tell how far a pixel lies from
 * the outline. buildDistanceField pads the image and runs the gradient and the distance transform
 * twice, on the coverage and on its inverse, then maps the difference of the two results to bytes
 * around 128. The transform keeps for each pixel a vector from an edge pixel and hands these
 * vectors from neighbour to neighbour, sweep after sweep, until nothing improves. Gradients have
 * to be ready before it starts, as its first distances are estimated from them.
 */
#include "engine/scene2d/text/DistanceField.h"

#include "engine/scene2d/text/FontFreeType.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace veved2d {

namespace {
// Stands for "no edge found yet" and has to stay far above real distances, so that the first edge
// found wins the comparison.
const double kUnknownDistance = 1000000.0;
const double kSqrt2 = 1.4142136;
} // namespace

void computeEdgeGradient(const double* img, int w, int h, double* gx, double* gy)
{
    // The outermost pixels are left out because the sums read all eight neighbours.
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            // Only partly covered pixels get a gradient; for the others gx and gy keep what the
            // caller put there.
            if (img[k] > 0.0 && img[k] < 1.0) {
                double x = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                           kSqrt2 * img[k + 1] + img[k + w + 1];
                double y = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                           kSqrt2 * img[k + w] + img[k + w + 1];
                const double len2 = x * x + y * y;
                // Opposite neighbours can cancel out, as around a lone dot. The vector then stays
                // zero instead of being divided by zero.
                if (len2 > 0.0) {
                    const double len = std::sqrt(len2);
                    x /= len;
                    y /= len;
                }
                gx[k] = x;
                gy[k] = y;
            }
        }
    }
}

// Estimates how far the pixel's centre is from a straight edge that covers the share a of it:
// positive with the centre outside, negative inside. With gx zero, a = 0.25 gives 0.25.
double estimateEdgeDistance(double gx, double gy, double a)
{
    if (gx == 0.0 || gy == 0.0)
        return 0.5 - a;
    const double len = std::sqrt(gx * gx + gy * gy);
    if (len > 0.0) {
        gx /= len;
        gy /= len;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // By symmetry any direction can be folded to gx >= gy > 0, so three cases are enough and a1 is
    // at most 0.5.
    if (gx < gy)
        std::swap(gx, gy);
    // Below a1 the covered part is a corner triangle, above 1 - a1 the uncovered part is one, and
    // between them the distance is linear in a. On a diagonal (both about 0.7071) a1 is 0.5, and a
    // = 0.125 gives 0.7071 - 0.3536 = 0.3536.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

double distanceViaEdge(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc,
                       int xi, int yi)
{
    // (xc, yc) leads from the edge pixel to c, so going back along it finds that pixel: with w =
    // 10, c = 35 and the vector (2, 1) it is 23.
    const int closest = c - xc - yc * w;
    double a = std::min(1.0, std::max(0.0, img[closest]));
    // An empty pixel is no edge: the neighbour has not been reached by one yet and has nothing to
    // pass on.
    if (a == 0.0)
        return kUnknownDistance;
    const double d = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
    if (d == 0.0)
        return estimateEdgeDistance(gximg[closest], gyimg[closest], a);
    // Away from the edge pixel the vector itself serves as the edge's direction, in place of the
    // local gradient.
    return d + estimateEdgeDistance(xi, yi, a);
}

void computeDistanceTransform(const double* img, const double* gx, const double* gy, int w, int h, short* distx,
                              short* disty, double* dist)
{
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
        // A zero vector makes each pixel its own nearest edge at the start; partly covered pixels
        // really are, the empty ones wait for a neighbour's vector.
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0)
            dist[i] = kUnknownDistance;
        else if (img[i] < 1.0)
            dist[i] = estimateEdgeDistance(gx[i], gy[i], img[i]);
        else
            dist[i] = 0.0;
    }

    bool changed = true;
    // Pixel i looks at neighbour c: its nearest edge is the neighbour's one,
    // reached over the neighbour's vector plus (dx, dy).
    auto probe = [&](int i, int c, int dx, int dy, double& olddist) {
        const int cdistx = distx[c];
        const int cdisty = disty[c];
        const int newdistx = cdistx + dx;
        const int newdisty = cdisty + dy;
        const double newdist = distanceViaEdge(img, gx, gy, w, c, cdistx, cdisty, newdistx, newdisty);
        // The margin asks for a real gain. Without it, rounding differences could keep changed set
        // and the outer loop running.
        if (newdist < olddist - 0.001) {
            distx[i] = static_cast<short>(newdistx);
            disty[i] = static_cast<short>(newdisty);
            dist[i] = newdist;
            olddist = newdist;
            changed = true;
        }
    };

    while (changed) {
        changed = false;

        // Forward: rows 1 to h - 1.
        for (int y = 1; y < h; ++y) {
            int i = y * w;
            double olddist = dist[i];
            if (olddist > 0) {
                probe(i, i - w, 0, 1, olddist);
                if (w > 1)
                    probe(i, i - w + 1, -1, 1, olddist);
            }
            for (int x = 1; x < w - 1; ++x) {
                i = y * w + x;
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                probe(i, i - 1, 1, 0, olddist);
                probe(i, i - w - 1, 1, 1, olddist);
                probe(i, i - w, 0, 1, olddist);
                probe(i, i - w + 1, -1, 1, olddist);
            }
            if (w > 1) {
                i = y * w + w - 1;
                olddist = dist[i];
                if (olddist > 0) {
                    probe(i, i - 1, 1, 0, olddist);
                    probe(i, i - w - 1, 1, 1, olddist);
                    probe(i, i - w, 0, 1, olddist);
                }
            }
            // Runs back along the row just done, so that a distance found on the right also
            // reaches pixels on its left, which the first run could not do.
            for (int x = w - 2; x >= 0; --x) {
                i = y * w + x;
                olddist = dist[i];
                if (olddist > 0)
                    probe(i, i + 1, -1, 0, olddist);
            }
        }

        // Backward: rows h - 2 down to 0.
        for (int y = h - 2; y >= 0; --y) {
            int i = y * w + w - 1;
            double olddist = dist[i];
            if (olddist > 0) {
                probe(i, i + w, 0, -1, olddist);
                if (w > 1)
                    probe(i, i + w - 1, 1, -1, olddist);
            }
            for (int x = w - 2; x > 0; --x) {
                i = y * w + x;
                olddist = dist[i];
                if (olddist <= 0)
                    continue;
                probe(i, i + 1, -1, 0, olddist);
                probe(i, i + w + 1, -1, -1, olddist);
                probe(i, i + w, 0, -1, olddist);
                probe(i, i + w - 1, 1, -1, olddist);
            }
            if (w > 1) {
                i = y * w;
                olddist = dist[i];
                if (olddist > 0) {
                    probe(i, i + 1, -1, 0, olddist);
                    probe(i, i + w + 1, -1, -1, olddist);
                    probe(i, i + w, 0, -1, olddist);
                }
            }
            // The counterpart for the backward sweep: carries distances from left to right.
            for (int x = 1; x < w; ++x) {
                i = y * w + x;
                olddist = dist[i];
                if (olddist > 0)
                    probe(i, i - 1, 1, 0, olddist);
            }
        }
    }
}

// The result is a new[] array of (width + 2 * spread) * (height + 2 * spread) bytes that the
// caller has to free with delete[].
unsigned char* FontFreeType::buildDistanceField(const unsigned char* img, int width, int height)
{
    const int spread = DistanceFieldSpread;
    const int outW = width + 2 * spread;
    const int outH = height + 2 * spread;
    const size_t n = static_cast<size_t>(outW) * outH;

    std::vector<short> xdist(n), ydist(n);
    std::vector<double> gx(n, 0.0), gy(n, 0.0), data(n, 0.0), outside(n, 0.0), inside(n, 0.0);

    // Copies the glyph into the middle; the margin stays at coverage 0 and gives the field room to
    // fade out around the outline.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            data[(i + spread) * outW + spread + j] = img[i * width + j] / 255.0;

    // Distances from the edge of the current coverage, negatives as 0.
    auto transform = [&](std::vector<double>& distances) {
        // computeEdgeGradient writes only some of the pixels, so the rest have to be zeroed here.
        std::fill(gx.begin(), gx.end(), 0.0);
        std::fill(gy.begin(), gy.end(), 0.0);
        computeEdgeGradient(data.data(), outW, outH, gx.data(), gy.data());
        computeDistanceTransform(data.data(), gx.data(), gy.data(), outW, outH, xdist.data(), ydist.data(),
                                 distances.data());
        // Negative values come from edge pixels whose centre is inside. The other transform
        // measures that side, so keeping them would count it twice.
        for (double& d : distances)
            if (d < 0.0)
                d = 0.0;
    };
    transform(outside);
    // The coverage is inverted in place, so the outside distances have to be finished before this.
    for (double& c : data)
        c = 1.0 - c;
    transform(inside);

    auto* out = new unsigned char[n];
    for (size_t i = 0; i < n; ++i) {
        // One pixel of distance is 16 steps: 2 pixels outside gives 96, 3 pixels inside gives 176.
        // From 8 pixels outside on, the value is 0.
        double value = 128.0 - (outside[i] - inside[i]) * 16.0;
        // Within a byte; a NaN would become 0 here.
        value = std::min(255.0, std::max(0.0, value));
        out[i] = static_cast<unsigned char>(value);
    }
    return out;
}

} // namespace veved2d
