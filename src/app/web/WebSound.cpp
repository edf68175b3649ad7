#include "app/web/WebSound.h"

#include <emscripten/emscripten.h>

// The JavaScript bodies are not C++.
// clang-format off
// The page's audio output for `sound`, a WebSound; its sample rate, or 0 without Web Audio.
EM_JS(int, loopline_sound_open, (void* sound), {
    if (Module.looplineSound) return Module.looplineSound.context.sampleRate;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    const context = new Context();
    // Mono, 2048 frames a callback (46 ms at 44.1 kHz): enough to ride out a slow frame of the
    // page, whose thread renders the samples.
    const node = context.createScriptProcessor(2048, 0, 1);
    node.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const at = _loopline_sound_render(sound, out.length) >> 2;
        out.set(HEAPF32.subarray(at, at + out.length));
    };
    node.connect(context.destination);
    // Kept here, or the browser may collect the node and its callbacks stop.
    Module.looplineSound = { context, node };
    return context.sampleRate;
});

EM_JS(void, loopline_sound_run, (int running), {
    const context = Module.looplineSound.context;
    // Outside a gesture a resume may be refused; the next press asks again.
    (running ? context.resume() : context.suspend()).catch(() => {});
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE const float* loopline_sound_render(loopline::WebSound* sound, int frames) {
    return sound->Render(frames);
}

}  // extern "C"

namespace loopline {

void WebSound::Unlock() {
    if (!opened_) {
        const int sample_rate = loopline_sound_open(this);
        if (sample_rate <= 0) return;
        mixer_.set_sample_rate(sample_rate);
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
}

}  // namespace loopline
