// The page's speaker end of the game's sound, on the audio thread: it plays, in the order they
// come, the blocks of samples the page's thread mixed (SoundMixer, in the wasm) a little ahead
// of this clock. A late page leaves a gap of silence rather than a stall of the audio.
class LooplineSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];    // Float32Array blocks still to play
    this.playedAt = 0;  // samples of queue[0] already played
    this.port.onmessage = (event) => this.queue.push(event.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let written = 0;
    while (written < out.length && this.queue.length > 0) {
      const block = this.queue[0];
      const count = Math.min(out.length - written, block.length - this.playedAt);
      out.set(block.subarray(this.playedAt, this.playedAt + count), written);
      written += count;
      this.playedAt += count;
      if (this.playedAt === block.length) {
        this.queue.shift();
        this.playedAt = 0;
      }
    }
    out.fill(0, written);
    return true;  // a source: it plays for as long as the page lives
  }
}

registerProcessor("loopline-sound", LooplineSound);
