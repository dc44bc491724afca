#pragma once

// The statistics glyph strip: one complete PNG file (999 x 54, glyphs in
// 12 x 32 cells from "." onwards), made at build time.

extern const unsigned char cc_fps_images_png[];

// The PNG's length in bytes.
unsigned int cc_fps_images_length();
