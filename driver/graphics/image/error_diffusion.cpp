#include "driver/graphics/image/error_diffusion.h"

#include <vector>

namespace zk::image {
namespace {

constexpr std::size_t kWidth = kPlaneRowBytes;
constexpr int kThreshold = 128;
constexpr int kWeightSum = 48;

// Errors stay within -127..128, so rows of them fit in 16 bits, as do the
// weighted sums (at most 48 * 128).
using Error = std::int16_t;

// Sets the dot and answers the error it leaves. Without a branch: the dots
// of a dithered page are as good as random to a branch predictor.
inline int Quantise(int value, std::uint8_t& dot) {
  const int level = -static_cast<int>(value > kThreshold) & 255;
  dot = static_cast<std::uint8_t>(level);
  return value - level;
}

// One row being diffused: its grey, its dots, its errors.
struct Row {
  const std::uint8_t* in;
  std::uint8_t* out;
  Error* errors;

  // Columns 0, 1, 1034 and 1035 receive no error: thresholded alone.
  void Edges() const {
    for (const std::size_t c : {std::size_t{0}, std::size_t{1}, kWidth - 2, kWidth - 1}) {
      errors[c] = static_cast<Error>(Quantise(in[c], out[c]));
    }
  }
};

// The weights of the row two above (1 3 5 3 1) and one above (3 5 7 5 3);
// the current row adds 5 and 7 for the two dots to the left.
inline int TwoAbove(const Error* e, std::size_t c) {
  return e[c - 2] + 3 * e[c - 1] + 5 * e[c] + 3 * e[c + 1] + e[c + 2];
}
inline int OneAbove(const Error* e, std::size_t c) {
  return 3 * e[c - 2] + 5 * e[c - 1] + 7 * e[c] + 5 * e[c + 1] + 3 * e[c + 2];
}

// What finished rows contribute to a row, summed in passes of their own that
// the compiler vectorises.
void SumFromTwoRows(const Error* __restrict e2, const Error* __restrict e1, Error* __restrict sums) {
  for (std::size_t c = 2; c < kWidth - 2; ++c) sums[c] = static_cast<Error>(TwoAbove(e2, c) + OneAbove(e1, c));
}
void SumFromOneRow(const Error* __restrict e2, Error* __restrict sums) {
  for (std::size_t c = 2; c < kWidth - 2; ++c) sums[c] = static_cast<Error>(TwoAbove(e2, c));
}

// Walks one row left to right; the two errors to the left travel in
// registers. `extra(c)` adds what is not in `sums` yet.
class Walker {
 public:
  Walker(const Row& row, const Error* sums) : row_(row), sums_(sums), left2_(row.errors[0]), left1_(row.errors[1]) {}

  template <class Extra>
  void Step(std::size_t c, Extra&& extra) {
    const int sum = sums_[c] + extra(c) + 5 * left2_ + 7 * left1_;
    const int error = Quantise(row_.in[c] + sum / kWeightSum, row_.out[c]);
    row_.errors[c] = static_cast<Error>(error);
    left2_ = left1_;
    left1_ = error;
  }

 private:
  Row row_;
  const Error* sums_;
  int left2_;
  int left1_;
};

constexpr auto kNothing = [](std::size_t) { return 0; };

void DiffuseRow(const Row& row, const Error* e2, const Error* e1, Error* sums) {
  SumFromTwoRows(e2, e1, sums);
  row.Edges();
  Walker walker(row, sums);
  for (std::size_t c = 2; c < kWidth - 2; ++c) walker.Step(c, kNothing);
}

// Two rows at once, the lower one kLag columns behind: a dot of the lower
// row needs the upper row's errors up to two columns to its right. The two
// rows' serial chains then overlap in the processor.
void DiffuseRowPair(const Row& upper, const Row& lower, const Error* e2, const Error* e1, Error* upperSums,
                    Error* lowerSums) {
  constexpr std::size_t kLag = 3;
  SumFromTwoRows(e2, e1, upperSums);
  SumFromOneRow(e1, lowerSums);
  upper.Edges();
  lower.Edges();
  Walker top(upper, upperSums);
  Walker bottom(lower, lowerSums);
  const auto fromUpper = [e = upper.errors](std::size_t c) { return OneAbove(e, c); };
  std::size_t c = 2;
  for (; c < 2 + kLag; ++c) top.Step(c, kNothing);
  for (; c < kWidth - 2; ++c) {
    top.Step(c, kNothing);
    bottom.Step(c - kLag, fromUpper);
  }
  for (c = kWidth - 2 - kLag; c < kWidth - 2; ++c) bottom.Step(c, fromUpper);
}

}  // namespace

void DiffuseToBlack(std::span<const std::uint8_t, kPlaneBytes> grey,
                    std::span<std::uint8_t, kPlaneBytes> dots) {
  // The errors of the last four rows, reused in turn, and the sums from
  // finished rows.
  std::vector<Error> errors(4 * kWidth);
  std::vector<Error> upperSums(kWidth);
  std::vector<Error> lowerSums(kWidth);
  // Each dot's grey is read before its dot is written: `grey` and `dots` may
  // be the same plane.
  const auto row = [&](std::size_t r) {
    return Row{grey.data() + r * kWidth, dots.data() + r * kWidth, errors.data() + (r % 4) * kWidth};
  };
  const auto rowErrors = [&](std::size_t r) { return errors.data() + (r % 4) * kWidth; };

  // Rows 0 and 1 receive no error.
  for (std::size_t r = 0; r < 2; ++r) {
    const Row first = row(r);
    for (std::size_t c = 0; c < kWidth; ++c) first.errors[c] = static_cast<Error>(Quantise(first.in[c], first.out[c]));
  }
  std::size_t r = 2;
  for (; r + 1 < kPlaneRows; r += 2) {
    DiffuseRowPair(row(r), row(r + 1), rowErrors(r - 2), rowErrors(r - 1), upperSums.data(), lowerSums.data());
  }
  if (r < kPlaneRows) DiffuseRow(row(r), rowErrors(r - 2), rowErrors(r - 1), upperSums.data());
}

}  // namespace zk::image
