// The gate before what is for grown-ups (the practice record, the options menu): a number
// written out in words, to be typed in digits. A reader of seven does not get through it by
// reading the button, which says only whom it is for; a grown-up does in a few seconds.
//   GorbelQex.gate.Ask(pass, cancel)   shows the gate as a sheet; pass() once answered
'use strict';

(function(GQ) {
  const kOnes = ['', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine',
                 'ten', 'eleven', 'twelve', 'thirteen', 'fourteen', 'fifteen', 'sixteen',
                 'seventeen', 'eighteen', 'nineteen'];
  const kTens = ['', '', 'twenty', 'thirty', 'forty', 'fifty', 'sixty', 'seventy', 'eighty',
                 'ninety'];

  // 1000..9999 in words: "four thousand three hundred and twelve".
  function InWords(n) {
    const parts = [kOnes[Math.floor(n / 1000)] + ' thousand'];
    const hundreds = Math.floor(n / 100) % 10;
    const rest = n % 100;
    if (hundreds) parts.push(kOnes[hundreds] + ' hundred');
    if (rest) {
      const below = rest < 20 ? kOnes[rest] :
                                kTens[Math.floor(rest / 10)] + (rest % 10 ? '-' + kOnes[rest % 10] : '');
      parts.push('and ' + below);
    }
    return parts.join(' ');
  }

  const El = GQ.El;

  const sheet = El('div', {id: 'gate', 'aria-label': 'For grown-ups'});
  const words = El('b', {id: 'gate-words'});
  const answer = El('input', {type: 'text', id: 'gate-answer', inputmode: 'numeric',
                              autocomplete: 'off', maxlength: '6', 'aria-label': 'The number'});
  const wrong = El('p', {id: 'gate-wrong', text: 'That is not the number. Here is another.'});
  const ok = El('button', {type: 'button', id: 'gate-ok', text: 'OK'});
  const cancel = El('button', {type: 'button', id: 'gate-cancel', text: 'Cancel'});
  sheet.append(El('h2', {text: 'For grown-ups'}),
               El('p', {}, 'Type this number in digits: ', words),
               El('p', {}, answer, ' ', ok, ' ', cancel), wrong);
  let wanted = 0;
  let onPass = null;
  let onCancel = null;

  function NewNumber() {
    wanted = 1000 + Math.floor(Math.random() * 9000);
    words.textContent = InWords(wanted);
    answer.value = '';
  }
  function Check() {
    if (Number(answer.value.replace(/[\s,.]/g, '')) === wanted && answer.value.trim() !== '') {
      const pass = onPass;
      onPass = onCancel = null;
      GQ.sheet.Close();
      if (pass) pass();
      return;
    }
    wrong.hidden = false;
    NewNumber();
    answer.focus();
  }
  ok.addEventListener('click', Check);
  answer.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();  // not also a press of whatever has the focus after the gate
    Check();
  });
  cancel.addEventListener('click', () => GQ.sheet.Close());

  GQ.gate = {
    Ask(pass, cancelled = null) {
      onPass = pass;
      onCancel = cancelled;
      wrong.hidden = true;
      NewNumber();
      GQ.sheet.Open(sheet, () => {
        const gone = onCancel;
        onPass = onCancel = null;
        if (gone) gone();
      });
      answer.focus();
    },
  };
})(window.GorbelQex);
