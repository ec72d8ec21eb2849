/*
 * Includes one header and exits with zero, doing nothing else.
 */
#include "high/high.h"
int main() {
  return 0;
}
