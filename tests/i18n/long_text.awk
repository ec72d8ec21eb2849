# A text made 40 % longer, as the longest translations are: each word of letters lengthened by
# 40 % of its length and its vowels accented (placeholders such as %s and key names written
# with + stay as they are, and so does the punctuation after a word).
BEGIN {
  split("a e i o u A E I O U", plain, " ")
  split("à é î ö ü À É Î Ö Ü", accented, " ")
}
function accent(word,    i) {
  for (i = 1; i <= 10; i++) gsub(plain[i], accented[i], word)
  return word
}
{
  line = ""
  n = split($0, words, " ")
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
    line = line (w > 1 ? " " : "") word
  }
  printf "%s%s", (NR > 1 ? "\n" : ""), line  # no newline after the last line, as in the text
}
