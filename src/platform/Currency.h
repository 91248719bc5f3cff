#pragma once
// The platform's currency: a fixed-point number with four decimals, kept as
// whole ten-thousandths so that sums of amounts stay exact.
#include <QtGlobal>
#include <cmath>

namespace platform {

struct Currency {
    qint64 ticks = 0; // ten-thousandths

    // The nearest currency value; a tie goes to the even one, as the
    // floating-point unit rounds (0.03125 gives 0.0312, 0.09375 gives 0.0938).
    // Values beyond the range give 0.
    static Currency FromDouble(double value)
    {
        const double scaled = std::nearbyint(value * 10000.0);
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
            return {};
        return {static_cast<qint64>(scaled)};
    }
    double ToDouble() const { return static_cast<double>(ticks) / 10000.0; }

    friend bool operator==(Currency a, Currency b) = default;
};

} // namespace platform
