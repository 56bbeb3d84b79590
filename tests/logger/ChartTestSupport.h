#pragma once
// What the chart tests share: a channel project that also answers "MaxXAxis" and "RunState", as the
// charts read them from the channel's parent.

#include "ChannelTestSupport.h"

#include <cstdint>
#include <string>

class FakeChartProject : public FakeChannelProject {
public:
    enum : int { PropMaxXAxis = 15, PropRunState = 19 };

    using FakeChannelProject::FakeChannelProject;

    int FindProperty(const std::string& name) const override {
        if (name == "MaxXAxis")
            return PropMaxXAxis;
        if (name == "RunState")
            return PropRunState;
        return FakeChannelProject::FindProperty(name);
    }
    int GetProperty(int number, TPropertyValue& value) const override {
        if (number == PropMaxXAxis)
            value = maxXAxis;
        else if (number == PropRunState)
            value = runState;
        else
            return FakeChannelProject::GetProperty(number, value);
        return number;
    }

    double maxXAxis = 0.001;
    std::int32_t runState = 2;
};
