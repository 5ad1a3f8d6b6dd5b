List-Ready-Queue
Exit
