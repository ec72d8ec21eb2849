/* A window manager's and an onlooker's part in the real-window test, on the display in $DISPLAY
 * (TITLE: the start of the window's title):
 *   x11_probe close TITLE       asks the window to close, as a close button does (WM_DELETE_WINDOW)
 *   x11_probe size TITLE        prints the window's size, "W H"
 *   x11_probe geometry TITLE    prints the window's place on the screen and its size, "X Y W H"
 *   x11_probe grab TITLE PNG    saves what the window shows as a PNG (for looking at it)
 *   x11_probe count TITLE RRGGBB [top|middle|bottom]
 *                               prints how many pixels of the window (or of its top, middle or
 *                               bottom third) have the colour RRGGBB
 *   x11_probe compare TITLE PNG checks that the window shows the 320x200 picture PNG: the centre
 *                               of every picture pixel in the 4:3 picture area has its colour,
 *                               and the letterbox around the area is black
 * Exit status 0 when done (or matching), 1 when not, 2 on a usage or display problem. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kW = 320, kH = 200 };

static Window Find(Display* d, Window w, const char* title) {
  char* name = NULL;
  if (XFetchName(d, w, &name) && name != NULL) {
    int same = strncmp(name, title, strlen(title)) == 0; /* the title's start */
    XFree(name);
    if (same) return w;
  }
  Window root, parent, *children = NULL;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && found == 0; ++i) found = Find(d, children[i], title);
    if (children != NULL) XFree(children);
  }
  return found;
}

static int Close(Display* d, Window w) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
  return 0;
}

/* The picture as 0xRRGGBB, kW x kH; 0 when it cannot be read. */
static int ReadPicture(const char* path, unsigned long* out) {
  FILE* f = fopen(path, "rb");
  if (f == NULL) return 0;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, NULL);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  if (png_get_image_width(png, info) != kW || png_get_image_height(png, info) != kH) {
    fprintf(stderr, "x11_probe: %s is not %dx%d\n", path, kW, kH);
    png_destroy_read_struct(&png, &info, NULL);
    fclose(f);
    return 0;
  }
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  unsigned char row[kW * 4];
  for (int y = 0; y < kH; ++y) {
    png_read_row(png, row, NULL);
    for (int x = 0; x < kW; ++x) {
      const unsigned char* p = row + 4 * x;
      out[y * kW + x] = ((unsigned long)p[0] << 16) | ((unsigned long)p[1] << 8) | p[2];
    }
  }
  png_destroy_read_struct(&png, &info, NULL);
  fclose(f);
  return 1;
}

/* What the window shows, and its attributes in a; NULL (said) when it cannot be had. */
static XImage* GrabWindow(Display* d, Window w, XWindowAttributes* a) {
  XGetWindowAttributes(d, w, a);
  XImage* img = XGetImage(d, w, 0, 0, (unsigned)a->width, (unsigned)a->height, AllPlanes, ZPixmap);
  if (img == NULL) fprintf(stderr, "x11_probe: cannot grab the window\n");
  return img;
}

static int Grab(Display* d, Window w, const char* pngPath) {
  XWindowAttributes a;
  XImage* img = GrabWindow(d, w, &a);
  if (img == NULL) return 2;
  FILE* f = fopen(pngPath, "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  unsigned char* row = malloc((size_t)a.width * 3);
  if (f == NULL || row == NULL || setjmp(png_jmpbuf(png))) {
    fprintf(stderr, "x11_probe: cannot write %s\n", pngPath);
    png_destroy_write_struct(&png, &info);
    if (f != NULL) fclose(f);
    free(row);
    XDestroyImage(img);
    return 2;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)a.width, (png_uint_32)a.height, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      row[3 * x] = (unsigned char)(p >> 16);
      row[3 * x + 1] = (unsigned char)(p >> 8);
      row[3 * x + 2] = (unsigned char)p;
    }
    png_write_row(png, row);
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  free(row);
  XDestroyImage(img);
  return 0;
}

static int Count(Display* d, Window w, const char* hex, const char* part) {
  const unsigned long colour = strtoul(hex, NULL, 16);
  XWindowAttributes a;
  XImage* img = GrabWindow(d, w, &a);
  if (img == NULL) return 2;
  int from = 0, to = a.height;
  if (part != NULL && strcmp(part, "top") == 0) to = a.height / 3;
  if (part != NULL && strcmp(part, "middle") == 0) from = a.height / 3, to = 2 * a.height / 3;
  if (part != NULL && strcmp(part, "bottom") == 0) from = 2 * a.height / 3;
  long n = 0;
  for (int y = from; y < to; ++y) {
    for (int x = 0; x < a.width; ++x) n += (XGetPixel(img, x, y) & 0xFFFFFF) == colour;
  }
  XDestroyImage(img);
  printf("%ld\n", n);
  return 0;
}

static int Compare(Display* d, Window w, const char* pngPath) {
  static unsigned long picture[kW * kH];
  if (!ReadPicture(pngPath, picture)) {
    fprintf(stderr, "x11_probe: cannot read %s\n", pngPath);
    return 2;
  }
  XWindowAttributes a;
  XImage* img = GrabWindow(d, w, &a);
  if (img == NULL) return 2;
  /* The 4:3 area, centred: 320 wide for every 240 high. */
  long pw, ph;
  if ((long)a.width * 240 > (long)a.height * 320) {
    ph = a.height;
    pw = ((long)a.height * 320 + 120) / 240;
  } else {
    pw = a.width;
    ph = ((long)a.width * 240 + 160) / 320;
  }
  const long px = (a.width - pw) / 2, py = (a.height - ph) / 2;
  int bad = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const long wx = px + (2 * x + 1) * pw / (2 * kW), wy = py + (2 * y + 1) * ph / (2 * kH);
      const unsigned long shown = XGetPixel(img, (int)wx, (int)wy) & 0xFFFFFF;
      if (shown != picture[y * kW + x] && bad++ < 5) {
        fprintf(stderr, "x11_probe: picture pixel (%d, %d) shows %06lx at (%ld, %ld), not %06lx\n",
                x, y, shown, wx, wy, picture[y * kW + x]);
      }
    }
  }
  /* The letterbox: the middle of each bar. */
  const long bars[4][2] = {{px / 2, a.height / 2},
                           {px + pw + (a.width - px - pw) / 2, a.height / 2},
                           {a.width / 2, py / 2},
                           {a.width / 2, py + ph + (a.height - py - ph) / 2}};
  for (int i = 0; i < 4; ++i) {
    const int isBar = i < 2 ? px > 0 : py > 0;
    if (!isBar) continue;
    const unsigned long shown = XGetPixel(img, (int)bars[i][0], (int)bars[i][1]) & 0xFFFFFF;
    if (shown != 0) {
      fprintf(stderr, "x11_probe: letterbox at (%ld, %ld) is %06lx, not black\n", bars[i][0],
              bars[i][1], shown);
      ++bad;
    }
  }
  XDestroyImage(img);
  if (bad > 0) fprintf(stderr, "x11_probe: %d places differ\n", bad);
  return bad == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s close|size|compare TITLE [PNG]\n", argv[0]);
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (d == NULL) {
    fprintf(stderr, "x11_probe: cannot open the display\n");
    return 2;
  }
  int status = 2;
  Window w = Find(d, DefaultRootWindow(d), argv[2]);
  if (w == 0) {
    fprintf(stderr, "x11_probe: no window \"%s\"\n", argv[2]);
    status = 1;
  } else if (strcmp(argv[1], "close") == 0) {
    status = Close(d, w);
  } else if (strcmp(argv[1], "size") == 0) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    printf("%d %d\n", a.width, a.height);
    status = 0;
  } else if (strcmp(argv[1], "geometry") == 0) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    printf("%d %d %d %d\n", x, y, a.width, a.height);
    status = 0;
  } else if (strcmp(argv[1], "count") == 0 && argc >= 4) {
    status = Count(d, w, argv[3], argc > 4 ? argv[4] : NULL);
  } else if (strcmp(argv[1], "grab") == 0 && argc == 4) {
    status = Grab(d, w, argv[3]);
  } else if (strcmp(argv[1], "compare") == 0 && argc == 4) {
    status = Compare(d, w, argv[3]);
  } else {
    fprintf(stderr, "x11_probe: unknown command %s\n", argv[1]);
  }
  XCloseDisplay(d);
  return status;
}
