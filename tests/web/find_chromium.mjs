// The Chromium to drive: $CHROMIUM if set, else the first chromium on PATH.
import {accessSync, constants} from 'node:fs';
import {delimiter, join} from 'node:path';

export function FindChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {
        // Not here.
      }
    }
  }
  return '';
}
