#pragma once
// The console table, and each run's seconds per iteration kept by name for the ratios a bench prints
// after it.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace twbench {

class TTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions only the median counts; a single run counts as it stands.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : r.iterations > 0)
                Times[r.run_name.str()] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }

    // Seconds per iteration, by run name.
    std::map<std::string, double> Times;
};

} // namespace twbench
