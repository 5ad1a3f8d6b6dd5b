Create Producer null
