# Copies the previews that docs/art.md shows from PREVIEWS/NAME.png to TO/art_NAME.png.
#   cmake -DPREVIEWS=dir -DTO=dir -P art_images.cmake
foreach(name head1 head2 head3 blocks ships clearance)
  file(COPY_FILE ${PREVIEWS}/${name}.png ${TO}/art_${name}.png ONLY_IF_DIFFERENT)
endforeach()
