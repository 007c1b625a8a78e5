#!/bin/sh
# Demo entry: today's date and time.
date
