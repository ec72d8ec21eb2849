// The PC speaker on WebAudio. Tones are laid on the audio clock: emulated time anchorT sounds at
// audio time anchorAudio, a little ahead of now so that a tone is never cut at its start. A tone
// that follows the one in progress starts where that one ends, without a gap. The audio context
// sleeps (is suspended) after a while without a tone (longer while tones come often), and while
// the game is paused.
'use strict';

(function(GQ) {
  const view = GQ.view;
  const kVolume = 0.08;
  // Without a tone for this long, the audio context is suspended: a running one keeps the
  // browser's audio threads busy even when silent.
  const kIdleMs = 250;
  // Woken again this soon after it slept, it stays awake kBusyIdleMs after the last tone: waking
  // and putting the audio to sleep at every shot of a child firing fast costs more than keeping
  // it running a while.
  const kChurnMs = 1000;
  const kBusyIdleMs = 2000;
  // How far ahead of the audio clock a tone may be laid, in seconds.
  const kSoonest = 0.005;
  const kLatest = 0.15;

  const audio = {
    context: null,
    gain: null,
    lead: 0.03,
    anchored: false,
    anchorAudio: 0,
    anchorT: 0,
    lastEndT: -1,
    lastEndAudio: 0,
    sounding: [],
    asleep: false,  // suspended by the page (idle or paused), not by the browser
    idleTimer: 0,
    sleptAt: -Infinity,  // performance.now() when the page last put it to sleep
    idleMs: kIdleMs,
  };

  function SetState() {
    view.audio.state = audio.context.state;
  }

  // Called from a key, tap or click: browsers let sound start only there.
  GQ.StartAudio = function() {
    if (audio.context) {
      if (audio.context.state !== 'running' && !audio.asleep) audio.context.resume();
      return;
    }
    const AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    try {
      // Larger audio buffers: the browser's audio threads wake less often.
      audio.context = new AudioContextType({latencyHint: 'playback'});
      audio.gain = audio.context.createGain();
      audio.gain.gain.value = view.audio.muted ? 0 : kVolume;
      audio.gain.connect(audio.context.destination);
      audio.context.onstatechange = SetState;
      SetState();
      audio.context.resume();
      Idle();
    } catch (err) {
      console.warn('gorbel: no sound:', err);
      audio.context = null;
    }
  };

  function Sleep() {
    if (!audio.context || audio.context.state === 'closed') return;
    audio.asleep = true;
    audio.sleptAt = performance.now();
    audio.context.suspend().catch(() => {});
  }

  function Wake() {
    if (!audio.asleep || !audio.context) return;
    audio.idleMs = performance.now() - audio.sleptAt < kChurnMs ? kBusyIdleMs : kIdleMs;
    audio.asleep = false;
    audio.context.resume().catch(() => {});
  }

  // Sleeps kIdleMs after the last tone ends.
  function Idle() {
    window.clearTimeout(audio.idleTimer);
    const ctx = audio.context;
    const left = Math.max(0, audio.lastEndAudio - ctx.currentTime) * 1000;
    audio.idleTimer = window.setTimeout(function() {
      if (!view.paused && audio.lastEndAudio <= ctx.currentTime) Sleep();
      else if (!view.paused) Idle();
    }, left + audio.idleMs);
  }

  function AudioTimeOf(atMs) {
    return audio.anchorAudio + (atMs / 1000 - audio.anchorT);
  }

  GQ.Tone = function(hz, atMs, lengthMs) {
    const ctx = audio.context;
    if (!ctx) return;
    Wake();
    const now = ctx.currentTime;
    const last = audio.sounding[audio.sounding.length - 1];
    const followsOn = Math.abs(atMs - audio.lastEndT) < 1e-3 && audio.lastEndAudio >= now;
    if (followsOn && last && last.hz === hz && last.end === audio.lastEndAudio) {
      // The same pitch on: the tone sounding goes on longer (a shot's bursts of one pitch are
      // one oscillator, not one each).
      last.end += lengthMs / 1000;
      last.osc.stop(last.end);
      audio.lastEndT = atMs + lengthMs;
      audio.lastEndAudio = last.end;
      ++view.audio.tones;
      Idle();
      return;
    }
    let start;
    if (followsOn) {
      start = audio.lastEndAudio;
    } else {
      start = AudioTimeOf(atMs);
      // The game runs up to a few frames ahead of the clock, by more or less from one tone to
      // the next: the tone keeps to the anchor while that leaves it in the future.
      if (!audio.anchored || start < now + kSoonest || start > now + kLatest) {
        // Anchored again, and never under the tone before it (which ended first in the game):
        // the speaker sounds one tone at a time.
        audio.anchored = true;
        audio.anchorAudio = Math.max(now + audio.lead, audio.lastEndAudio);
        audio.anchorT = atMs / 1000;
        start = audio.anchorAudio;
      }
    }
    const end = start + lengthMs / 1000;
    const osc = ctx.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(audio.gain);
    osc.start(start);
    osc.stop(end);
    audio.sounding = audio.sounding.filter((s) => s.end > now);
    audio.sounding.push({osc, hz, start, end});
    audio.lastEndT = atMs + lengthMs;
    audio.lastEndAudio = end;
    ++view.audio.tones;
    Idle();
  };

  GQ.Silence = function(atMs) {
    const ctx = audio.context;
    if (!ctx) return;
    const now = ctx.currentTime;
    const at = audio.anchored ? Math.max(now, AudioTimeOf(atMs)) : now;
    for (const s of audio.sounding) {
      if (s.end <= at) continue;
      try {
        s.osc.stop(at);  // before its start, a tone does not sound at all
      } catch (err) {
        // Already stopped.
      }
    }
    audio.sounding = [];
    audio.lastEndT = -1;
    audio.lastEndAudio = Math.min(audio.lastEndAudio, at);
  };

  // Paused, the speaker holds its tone where it is, as the game holds its clock.
  GQ.on('paused', function(paused) {
    if (!audio.context) return;
    if (paused) {
      window.clearTimeout(audio.idleTimer);
      Sleep();
    } else if (audio.lastEndAudio > audio.context.currentTime) {
      Wake();
      Idle();
    } else {
      Idle();
    }
  });

  // Sound on or off: the Sound control or M, remembered in the browser for the next visit;
  // ?mute=1 in the address starts without sound.
  const kMuteKey = 'gorbel-qex.mute';
  const button = document.getElementById('sound');
  function SetMuted(muted, remember) {
    view.audio.muted = muted;
    button.textContent = muted ? GQ._('Sound: off') : GQ._('Sound: on');
    button.setAttribute('aria-pressed', String(!muted));
    if (audio.gain) audio.gain.gain.value = muted ? 0 : kVolume;
    if (!remember) return;
    try {
      window.localStorage.setItem(kMuteKey, muted ? '1' : '0');
    } catch (err) {
      // Not remembered: it lasts until the page is closed.
    }
  }
  GQ.ToggleMute = () => SetMuted(!view.audio.muted, true);
  const params = new URLSearchParams(window.location.search);
  let stored = null;
  try {
    stored = window.localStorage.getItem(kMuteKey);
  } catch (err) {
    // No storage: sound on.
  }
  SetMuted(params.has('mute') ? !['0', 'n', 'no', 'off'].includes(params.get('mute')) :
                                stored === '1', false);
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', GQ.ToggleMute);
})(window.GorbelQex);
