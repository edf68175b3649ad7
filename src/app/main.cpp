#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TrackPath.h"
#include "platform/World.h"
#include "scene/TrainBuilder.h"
#include "train/PathMoover.h"
#include "train/PlayerController.h"

namespace {

using namespace loopline;

void PrintUsage() {
    std::cerr << "usage: loopline --headless [--seconds N]\n";
}

/// A loop of track, the train, a camera and the ground: hold the throttle for the first half,
/// release, and print the locomotive's distance and speed once per simulated second.
int RunHeadlessDrive(int seconds) {
    World world;
    TrackPath& path =
        BuildTrackPath(world, {{100, 0, 100}, {400, 0, 100}, {400, 0, 400}, {100, 0, 400}});
    TrainParts train = BuildTrain(world, path);
    train.player->MainCamera = &BuildCamera(world, *train.locomotive);
    BuildGround(world, {250, 0, 250}, {1000, 1000});
    world.Tick();
    // A press in the middle of the view lands on the ground and drives.
    world.input().PointerPress({540, 960});
    const int steps_per_second = static_cast<int>(1000000 / kFixedStep);
    for (int second = 1; second <= seconds; ++second) {
        if (second == seconds / 2 + 1) world.input().PointerRelease({540, 960});
        for (int s = 0; s < steps_per_second; ++s)
            world.Tick();
        std::printf("t=%d distance=%.3f RealSpeed=%.4f\n", second,
                    train.locomotive_mover->DistanceTravelled, train.player->RealSpeed);
    }
    return 0;
}

bool ParseInt(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    int seconds = 10;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--headless") continue;
        if (args[i] == "--seconds" && i + 1 < args.size() && ParseInt(args[i + 1], seconds) &&
            seconds > 0) {
            ++i;
            continue;
        }
        std::cerr << "loopline: bad argument \"" << args[i] << "\"\n";
        PrintUsage();
        return 2;
    }
    return RunHeadlessDrive(seconds);
}
