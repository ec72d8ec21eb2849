# A text made 40 % longer, as the longest translations are: each word of letters lengthened by
# 40 % of its length and its vowels accented (placeholders such as %s and key names written
# with + stay as they are, and so does the punctuation after a word). The text is read whole,
# so its line breaks, a last one too, stay where they are.
BEGIN {
  RS = "\001"
  split("a e i o u A E I O U", plain, " ")
  split("à é î ö ü À É Î Ö Ü", accented, " ")
}
function accent(word,    i) {
  for (i = 1; i <= 10; i++) gsub(plain[i], accented[i], word)
  return word
}
function longer(text,    n, words, w, word, grow, tail, extra, k, out) {
  out = ""
  n = split(text, words, " ")
  for (w = 1; w <= n; w++) {
    word = words[w]
    if (word !~ /[%+]/ && word ~ /^[A-Za-z]/) {
      grow = int(length(word) * 0.4 + 0.99)
      tail = ""
      while (word ~ /[^A-Za-z0-9]$/) {
        tail = substr(word, length(word)) tail
        word = substr(word, 1, length(word) - 1)
      }
      extra = ""
      for (k = 0; k < grow; k++) extra = extra substr("eaoiu", (k % 5) + 1, 1)
      word = accent(word extra) tail
    }
    out = out (w > 1 ? " " : "") word
  }
  return out
}
{
  n = split($0, lines, "\n")
  for (i = 1; i <= n; i++) printf "%s%s", (i > 1 ? "\n" : ""), longer(lines[i])
}
