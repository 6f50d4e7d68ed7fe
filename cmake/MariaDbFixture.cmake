# The private MariaDB server of the tests, as a CTest fixture named
# "mariadb". The test mariadb.fixture.start runs scripts/mariadb-fixture,
# which makes a data folder, starts mariadbd on a unix socket in a short
# temporary folder and on a free port of 127.0.0.1, creates a user for
# localhost and 127.0.0.1 and writes host, port, socket, user and password
# to ${ZK_MARIADB_FIXTURE_FILE}; mariadb.fixture.stop stops that server by
# its pid. A test suite that needs the server:
#
#   zk_add_tests(<name> ... FIXTURES mariadb
#     ENVIRONMENT "ZK_MARIADB_FIXTURE=${ZK_MARIADB_FIXTURE_FILE}")
#
# and reads the file with ZkTest::ReadMariaDbFixture (platform/testsupport),
# using a database of its own.
set(ZK_MARIADB_FIXTURE_FILE ${CMAKE_BINARY_DIR}/mariadb-fixture.env)

add_test(NAME mariadb.fixture.start
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/mariadb-fixture start ${ZK_MARIADB_FIXTURE_FILE})
add_test(NAME mariadb.fixture.stop
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/mariadb-fixture stop ${ZK_MARIADB_FIXTURE_FILE})
set_tests_properties(mariadb.fixture.start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 120)
set_tests_properties(mariadb.fixture.stop PROPERTIES FIXTURES_CLEANUP mariadb TIMEOUT 60)
