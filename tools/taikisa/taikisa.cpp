// Writes the refraction table taikisa.dat to standard output: for every whole degree of
// altitude h from 0 to 90, the refraction R in arcminutes by Bennett's formula
//   R = cot(h + 7.31 / (h + 4.4)) * (P / 1010) * (283 / (273 + T))
// at P = 1010 hPa and T = 10 degrees C, one record "altitude,refraction" per line, CR LF.
#include <cmath>
#include <cstdio>

int main() {
  const double pi = std::acos(-1.0);
  const double pressure = 1010.0, temperature = 10.0;
  const double factor = (pressure / 1010.0) * (283.0 / (273.0 + temperature));
  for (int h = 0; h <= 90; ++h) {
    const double angle = (h + 7.31 / (h + 4.4)) * pi / 180.0;
    double r = factor / std::tan(angle);
    // At the zenith the formula gives -0.001'; the table holds no negative refraction.
    if (r < 0.0) r = 0.0;
    std::printf("%d,%.2f\r\n", h, r);
  }
  return 0;
}
