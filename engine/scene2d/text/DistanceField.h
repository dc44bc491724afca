#pragma once

// Anti-aliased Euclidean distance transform of a coverage image (values 0 to
// 1, row-major), all in double precision.

namespace veved2d {

void computeEdgeGradient(const double* img, int w, int h, double* gx, double* gy);
void computeDistanceTransform(const double* img, const double* gx, const double* gy, int w, int h, short* distx,
                              short* disty, double* dist);
double distanceViaEdge(const double* img, const double* gximg, const double* gyimg, int w, int c, int xc, int yc,
                       int xi, int yi);
double estimateEdgeDistance(double gx, double gy, double a);

} // namespace veved2d
