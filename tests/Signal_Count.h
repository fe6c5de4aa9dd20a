#pragma once

#include <QObject>
#include <QVariant>

#include <tuple>

namespace {

// Counts a signal's emissions and keeps its last first argument.
struct Signal_Count
{
    int count = 0;
    QVariant last;
    template <class Object, class Signal> Signal_Count(Object* object, Signal signal)
    {
        QObject::connect(object, signal, object, [this](auto... args) {
            ++count;
            if constexpr (sizeof...(args) > 0)
                last = QVariant::fromValue(std::get<0>(std::tuple(args...)));
        });
    }
};

} // namespace
