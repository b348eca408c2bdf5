# navigation tests
