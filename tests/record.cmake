# The practice record on a full disk (a small tmpfs of the test's own) and the report page in
# headless Chromium.
set(GORBEL_TEST_LABEL record)
add_test(NAME record.full_disk
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/record_full_disk.sh $<TARGET_FILE:gorbel> ${CMAKE_SOURCE_DIR}/data)
set_tests_properties(record.full_disk PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

add_test(NAME record.report_in_chromium
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/record_page/page_check.sh $<TARGET_FILE:gorbel>
          ${CMAKE_SOURCE_DIR}/data)
set_tests_properties(record.report_in_chromium PROPERTIES TIMEOUT 300 LABELS "record;browser"
  SKIP_REGULAR_EXPRESSION "chromium cannot start")

add_test(NAME record.class_in_chromium
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/record_page/class_check.sh $<TARGET_FILE:gorbel>
          ${CMAKE_SOURCE_DIR}/data)
set_tests_properties(record.class_in_chromium PROPERTIES TIMEOUT 300 LABELS "record;browser"
  SKIP_REGULAR_EXPRESSION "chromium cannot start")

# The page's record (the browser build from web.cmake's fixture).
add_test(NAME web.record_in_chromium
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/record_page/web_record.sh ${CMAKE_BINARY_DIR}/web
          $<TARGET_FILE:gorbel> ${CMAKE_SOURCE_DIR}/data)
set_tests_properties(web.record_in_chromium PROPERTIES FIXTURES_REQUIRED gorbel_web TIMEOUT 300
  LABELS "web;browser" SKIP_REGULAR_EXPRESSION "chromium cannot start")
