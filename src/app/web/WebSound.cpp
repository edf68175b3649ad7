#include "app/web/WebSound.h"

#include <emscripten/emscripten.h>

#include <cstdint>

// The JavaScript bodies are not C++.
// clang-format off
// Opens the page's audio output: its sample rate, or 0 without Web Audio's AudioWorklet (which a
// browser gives only to a secure page: HTTPS or 127.0.0.1).
EM_JS(int, loopline_sound_open, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !("audioWorklet" in Context.prototype)) {
        console.log("loopline: this browser has no AudioWorklet; the game stays silent");
        return 0;
    }
    const context = new Context();
    // Kept here, or the browser may collect the node and the sound stops.
    Module.looplineSound = { context, node: null };
    // The speakers' end is a file of its own, which the audio thread loads while the first
    // gesture's resume goes on; the mixed blocks go to it once it is there.
    context.audioWorklet.addModule("sound-worklet.js").then(() => {
        const node = new AudioWorkletNode(context, "loopline-sound", {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        });
        node.connect(context.destination);
        Module.looplineSound.node = node;
    }).catch((reason) => console.log("loopline: the game stays silent: " + reason));
    return context.sampleRate;
});

EM_JS(void, loopline_sound_run, (int running), {
    const context = Module.looplineSound.context;
    // Outside a gesture a resume may be refused; the next press asks again.
    (running ? context.resume() : context.suspend()).catch(() => {});
});

// The sample the speakers' clock has reached, or -1 before the worklet plays.
EM_JS(double, loopline_sound_clock, (), {
    const sound = Module.looplineSound;
    return sound.node ? Math.round(sound.context.currentTime * sound.context.sampleRate) : -1;
});

// Queues `frames` mixed samples at `samples` behind what the worklet has still to play.
EM_JS(void, loopline_sound_post, (const float* samples, int frames), {
    const block = HEAPF32.slice(samples >> 2, (samples >> 2) + frames);
    Module.looplineSound.node.port.postMessage(block, [block.buffer]);
});
// clang-format on

namespace loopline {

void WebSound::Unlock() {
    if (unavailable_) return;
    if (!opened_) {
        const int sample_rate = loopline_sound_open();
        if (sample_rate <= 0) {
            unavailable_ = true;  // said once; every later gesture would only say it again
            return;
        }
        mixer_.set_sample_rate(sample_rate);
        lead_.set_sample_rate(sample_rate);
        opened_ = true;
    }
    // Asked again in every gesture: a resume refused outside one is allowed here.
    running_ = Wanted();
    loopline_sound_run(running_ ? 1 : 0);
}

void WebSound::Update(const SoundCue& cue) {
    sound_on_ = cue.sound_on;
    mixer_.Update(cue);
    Follow();
    Feed();
}

void WebSound::SetPaused(bool paused) {
    paused_ = paused;
    Follow();
}

const float* WebSound::Render(int frames) {
    samples_.resize(static_cast<std::size_t>(frames));
    mixer_.Render(samples_.data(), frames);
    return samples_.data();
}

void WebSound::Follow() {
    if (!opened_ || Wanted() == running_) return;
    running_ = Wanted();
    loopline_sound_run(running_ ? 1 : 0);
    last_feed_ms_ = -1.0;
}

void WebSound::Feed() {
    const double played = running_ ? loopline_sound_clock() : -1.0;
    if (played < 0.0) {
        last_feed_ms_ = -1.0;  // the time asleep says nothing of how long frames take
        return;
    }
    const double now = emscripten_get_now();
    const double elapsed = last_feed_ms_ < 0.0 ? 0.0 : (now - last_feed_ms_) / 1000.0;
    last_feed_ms_ = now;
    const int frames = lead_.FramesDue(static_cast<std::int64_t>(played), elapsed);
    if (frames > 0) loopline_sound_post(Render(frames), frames);
}

}  // namespace loopline
